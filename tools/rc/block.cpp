// Writing and reading the resource block: the compiler's order of the
// entries, on the shared format.
#include "rc/block.h"

#include "resource_block_format.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace rc {

// Converts between the compiler's Resource list and the block's bytes, leaving the byte layout to
// the formats functions. Writing sorts a copy of the list first, so the caller's order is
// untouched; reading turns a failed decode into an exception and copies the bytes of each entry
// into a vector of its own. The type label is separate from both, and an unlisted type such as 200
// becomes TYPE200.
std::string type_name(uint16_t type) {
    switch (type) {
        case RT_BITMAP:
            return "BITMAP";
        case RT_ICON:
            return "ICON";
        case RT_DIALOG:
            return "DIALOG";
        case RT_STRING:
            return "STRING";
        case RT_GROUP_ICON:
            return "GROUP_ICON";
        default:
            return "TYPE" + std::to_string(type);
    }
}

std::vector<uint8_t> write_block(std::vector<Resource> resources) {
    // An id of 0 marks a named resource. Ids 3, 0 (MAIN) and 1 of one type come out as MAIN, 1, 3.
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        if (a.type != b.type) return a.type < b.type;
        const bool a_named = a.id == 0, b_named = b.id == 0;
        if (a_named != b_named) return a_named;
        return a_named ? a.name < b.name : a.id < b.id;
    });
    std::vector<formats::BlockEntry> entries;
    for (const Resource& r : resources) entries.push_back({r.type, r.id, r.name, r.flags, r.data});
    return formats::write_resource_block(entries);
}

std::vector<Resource> read_block(std::span<const uint8_t> block) {
    std::string why;
    const std::optional<std::vector<formats::BlockEntry>> entries = formats::read_resource_block(block, &why);
    if (!entries) throw std::runtime_error(why);
    std::vector<Resource> out;
    for (const formats::BlockEntry& e : *entries)
        out.push_back({e.type, e.id, e.name, e.flags, std::vector<uint8_t>(e.data.begin(), e.data.end())});
    return out;
}

}  // namespace rc
