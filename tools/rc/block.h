// The resource block: writing it from compiled resources, and reading it
// back (for the module-image writer's inventory and for checks). Its layout
// is the loader's too (formats/resource_block_format.h). Entries are ordered
// by type, then named before numbered, names alphabetically and ids
// ascending.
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
