// A compiled resource as the compiler collects it: its type, its name or
// id, its memory options and its data in the platform's own format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

enum ResourceType : uint16_t {
    RT_BITMAP = 2,
    RT_ICON = 3,
    RT_DIALOG = 5,
    RT_STRING = 6,
    RT_GROUP_ICON = 14,
};

// Memory options, as the loader reads them.
enum MemoryFlag : uint16_t {
    MEM_MOVEABLE = 0x0010,
    MEM_PURE = 0x0020,
    MEM_PRELOAD = 0x0040,
    MEM_DISCARDABLE = 0x1000,
};

// What a resource gets when its statement names no memory options.
constexpr uint16_t DEFAULT_MEMORY_FLAGS = MEM_MOVEABLE | MEM_PURE | MEM_DISCARDABLE;

struct Resource {
    uint16_t type = 0;
    uint16_t id = 0;   // 0 when named
    std::string name;  // upper case; empty when numbered
    uint16_t flags = DEFAULT_MEMORY_FLAGS;
    std::vector<uint8_t> data;
};

// The name of a resource type in listings ("BITMAP", "GROUP_ICON", ...).
std::string type_name(uint16_t type);

}  // namespace rc
