// What a module declares about itself, as the build wrote it into the
// program's ".moddef" section: name, description, header settings,
// segments, imports, exports and the resource inventory.
//
// The text is one fact a line ("MODDEF 1" first, "END" last; the module
// image writer describes each line). The parser is strict about the lines
// it knows, since a damaged section must be reported rather than shown
// half right, and skips lines whose first word it does not know, which a
// later writer may add.
#pragma once

#include "kernel/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::desktop {

struct SegmentFacts {
    std::string name;
    std::string class_name;  // empty when none
    std::vector<std::string> options;
};

struct ExportFacts {
    uint16_t ordinal = 0;
    std::string name;      // exported name, upper case
    std::string internal;  // the procedure's name in the program
    bool resident_name = false;
    bool no_data = false;
};

struct ResourceFacts {
    std::string type;  // BITMAP, ICON, DIALOG, STRING, GROUP_ICON, ...
    uint16_t id = 0;   // 0 when named
    std::string name;  // upper case; empty when numbered
    uint32_t size = 0;
    uint16_t flags = 0;  // memory options
};

struct ModuleFacts {
    std::string name;
    std::string description;  // code page 1252, as the module carries it
    std::string exetype;      // e.g. "WINDOWS 3.1"; empty when not given
    bool protected_mode = false;
    std::vector<std::string> code_options;
    std::vector<std::string> data_options;
    std::vector<SegmentFacts> segments;
    uint16_t heap_size = 0;
    uint16_t stack_size = 0;
    std::vector<std::string> imports;
    std::vector<ExportFacts> exports;
    std::vector<ResourceFacts> resources;
};

// Memory options of resources.
constexpr uint16_t MEMORY_MOVEABLE = 0x0010;
constexpr uint16_t MEMORY_PURE = 0x0020;
constexpr uint16_t MEMORY_PRELOAD = 0x0040;
constexpr uint16_t MEMORY_DISCARDABLE = 0x1000;

Result<ModuleFacts> parse_module_facts(std::string_view text);

}  // namespace rt::desktop
