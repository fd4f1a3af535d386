// The resource block: writing it from compiled resources, and reading it
// back (for the module-image writer's inventory and for checks).
//
// Layout, little-endian:
//   offset 0   "BRES", u32 version 1, u32 entry count N
//          12  N entries of 20 bytes: u16 type, u16 id (0 when named),
//              u32 name offset (0 when numbered), u16 memory options,
//              u16 reserved 0, u32 data offset, u32 data size
//   then the names, zero-terminated upper-case texts, then the data of each
//   resource, each starting on a 4-byte boundary. Offsets count from the
//   block's start. Entries are ordered by type, then named before numbered,
//   names alphabetically and ids ascending.
#pragma once

#include "rc/resource.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rc {

std::vector<uint8_t> write_block(std::vector<Resource> resources);

// Throws std::runtime_error when the block is damaged.
std::vector<Resource> read_block(std::span<const uint8_t> block);

}  // namespace rc
