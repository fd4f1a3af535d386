/*
 * Packs resources into one block with a table of offsets, and turns such a block back into
 * entries. The writer reserves the header and table first, appends names and then data, and fills
 * in each offset once the position is known. The reader checks the header, the count and each
 * range before it touches the bytes they describe, and gives up on the first bad one.
 */
#include "resource_block_format.h"

#include "little_endian.h"

#include <cstring>

namespace formats {

namespace {

constexpr char MAGIC[4] = {'B', 'R', 'E', 'S'};
constexpr uint32_t VERSION = 1;
constexpr size_t HEADER_SIZE = 12;
constexpr size_t ENTRY_SIZE = 20;

}  // namespace

std::vector<uint8_t> write_resource_block(std::span<const BlockEntry> entries) {
    std::vector<uint8_t> block(HEADER_SIZE + ENTRY_SIZE * entries.size());
    std::memcpy(block.data(), MAGIC, sizeof MAGIC);
    put32(block, 4, VERSION);
    put32(block, 8, uint32_t(entries.size()));

    // 0 stays for numbered entries. It cannot be a real name offset, since the header lies there.
    std::vector<uint32_t> name_at(entries.size(), 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].id != 0) continue;
        name_at[i] = uint32_t(block.size());
        block.insert(block.end(), entries[i].name.begin(), entries[i].name.end());
        block.push_back(0);
    }
    // Padding comes before the offset is taken, so the table records the aligned start. One entry
    // named "AB" ends its name at 12 + 20 + 3 = 35, and its data starts at 36. The fields are
    // written by index because appending may move the buffer.
    for (size_t i = 0; i < entries.size(); ++i) {
        const BlockEntry& r = entries[i];
        while (block.size() % 4) block.push_back(0);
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

std::optional<std::vector<BlockEntry>> read_resource_block(std::span<const uint8_t> block, std::string* why) {
    auto damaged = [why](const char* what) {
        if (why) *why = what;
        return std::nullopt;
    };
    if (block.size() < HEADER_SIZE || std::memcmp(block.data(), MAGIC, sizeof MAGIC) != 0)
        return damaged("not a resource block");
    if (get32(block, 4) != VERSION) return damaged("resource block of an unknown version");
    const uint32_t count = get32(block, 8);
    // Dividing the space left avoids multiplying an unchecked count. A block of 52 bytes has room
    // for (52 - 12) / 20 = 2 entries.
    if (count > (block.size() - HEADER_SIZE) / ENTRY_SIZE) return damaged("resource block is cut short");
    std::vector<BlockEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t e = HEADER_SIZE + i * ENTRY_SIZE;
        BlockEntry r;
        r.type = get16(block, e);
        r.id = get16(block, e + 2);
        const uint32_t name = get32(block, e + 4);
        r.flags = get16(block, e + 8);
        const uint32_t at = get32(block, e + 12), size = get32(block, e + 16);
        // Testing the offset first keeps the subtraction from going below zero, and no sum is
        // formed that could wrap: 40 + 0xFFFFFFF0 is 24 in 32 bits. Empty data may start exactly
        // at the block's end.
        if (at > block.size() || size > block.size() - at) return damaged("resource data out of bounds");
        if (r.id == 0) {
            if (name == 0 || name >= block.size()) return damaged("resource name out of bounds");
            const auto* begin = block.data() + name;
            // The search stops at the block's end, so an unterminated name is reported and not
            // read past.
            const auto* end = static_cast<const uint8_t*>(std::memchr(begin, 0, block.size() - name));
            if (!end) return damaged("resource name is not terminated");
            r.name.assign(begin, end);
        }
        r.data = block.subspan(at, size);
        entries.push_back(std::move(r));
    }
    return entries;
}

}  // namespace formats
