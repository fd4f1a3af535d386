// The resource block: all of a module's resources in one little-endian
// block, as the resource compiler writes it and the runtime's loader reads
// it out of the module image.
//
//   offset 0   4 bytes  magic "BRES"
//          4   u32      version, 1
//          8   u32      number of entries N
//         12   N entries of 20 bytes each:
//                u16  type id (RT_BITMAP 2, RT_ICON 3, RT_DIALOG 5, RT_STRING 6, RT_GROUP_ICON 14)
//                u16  name id, or 0 when the resource is named
//                u32  offset of the name (a zero-terminated upper-case text), or 0 when numbered
//                u16  memory options (MOVEABLE 0x0010, PURE 0x0020, PRELOAD 0x0040, DISCARDABLE 0x1000)
//                u16  reserved, 0
//                u32  offset of the data
//                u32  size of the data in bytes
//   then the names of the named entries, in entry order, then the data of
//   each entry, each starting on a 4-byte boundary. Offsets count from the
//   block's start.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace formats {

struct BlockEntry {
    uint16_t type = 0;
    uint16_t id = 0;   // 0 when named
    std::string name;  // when named
    uint16_t flags = 0;
    std::span<const uint8_t> data;
};

// The block of the entries, in the order given.
std::vector<uint8_t> write_resource_block(std::span<const BlockEntry> entries);

// The entries of a block, their data viewing into it; none for a damaged
// block, with what is wrong in `why` when asked.
std::optional<std::vector<BlockEntry>> read_resource_block(std::span<const uint8_t> block, std::string* why = nullptr);

}  // namespace formats
