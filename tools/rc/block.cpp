// Writing and reading the resource block (layout in block.h).
#include "rc/block.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace rc {

namespace {

constexpr size_t HEADER_SIZE = 12;
constexpr size_t ENTRY_SIZE = 20;

void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

uint16_t get16(std::span<const uint8_t> b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

void align4(std::vector<uint8_t>& b) {
    while (b.size() % 4) b.push_back(0);
}

}  // namespace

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
    std::stable_sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        if (a.type != b.type) return a.type < b.type;
        const bool a_named = a.id == 0, b_named = b.id == 0;
        if (a_named != b_named) return a_named;
        return a_named ? a.name < b.name : a.id < b.id;
    });

    std::vector<uint8_t> block(HEADER_SIZE + ENTRY_SIZE * resources.size());
    std::memcpy(block.data(), "BRES", 4);
    put32(block, 4, 1);
    put32(block, 8, uint32_t(resources.size()));

    std::vector<uint32_t> name_at(resources.size(), 0);
    for (size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].id != 0) continue;
        name_at[i] = uint32_t(block.size());
        block.insert(block.end(), resources[i].name.begin(), resources[i].name.end());
        block.push_back(0);
    }
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        align4(block);
        const size_t e = HEADER_SIZE + i * ENTRY_SIZE;
        put16(block, e, r.type);
        put16(block, e + 2, r.id);
        put32(block, e + 4, name_at[i]);
        put16(block, e + 8, r.flags);
        put16(block, e + 10, 0);
        put32(block, e + 12, uint32_t(block.size()));
        put32(block, e + 16, uint32_t(r.data.size()));
        block.insert(block.end(), r.data.begin(), r.data.end());
    }
    return block;
}

std::vector<Resource> read_block(std::span<const uint8_t> block) {
    if (block.size() < HEADER_SIZE || std::memcmp(block.data(), "BRES", 4) != 0)
        throw std::runtime_error("not a resource block");
    if (get32(block, 4) != 1) throw std::runtime_error("resource block of an unknown version");
    const uint32_t count = get32(block, 8);
    if (count > (block.size() - HEADER_SIZE) / ENTRY_SIZE) throw std::runtime_error("resource block is cut short");
    std::vector<Resource> out;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = HEADER_SIZE + i * ENTRY_SIZE;
        Resource r;
        r.type = get16(block, e);
        r.id = get16(block, e + 2);
        const uint32_t name = get32(block, e + 4);
        r.flags = get16(block, e + 8);
        const uint32_t at = get32(block, e + 12), size = get32(block, e + 16);
        if (at > block.size() || size > block.size() - at) throw std::runtime_error("resource data out of bounds");
        if (r.id == 0) {
            if (name == 0 || name >= block.size()) throw std::runtime_error("resource name out of bounds");
            const auto* begin = block.data() + name;
            const auto* end = static_cast<const uint8_t*>(std::memchr(begin, 0, block.size() - name));
            if (!end) throw std::runtime_error("resource name is not terminated");
            r.name.assign(begin, end);
        }
        r.data.assign(block.begin() + at, block.begin() + at + size);
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace rc
