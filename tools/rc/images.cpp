// Bitmap and icon files (see images.h).
//
// An .ico file is: u16 reserved 0, u16 type 1, u16 count, then count entries
// of 16 bytes (BYTE width, BYTE height, BYTE colour count, BYTE reserved,
// WORD planes, WORD bits per pixel, DWORD image size, DWORD image offset),
// each image a packed DIB of doubled height. The group directory that the
// module carries has the same 6-byte head and 14-byte entries whose last
// WORD is the id of the icon image resource instead of its file offset.
#include "rc/images.h"

#include <fstream>
#include <iterator>

namespace rc {

namespace {

uint16_t get16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

constexpr size_t FILE_HEADER = 14;
constexpr size_t INFO_HEADER = 40;

}  // namespace

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open '" + path.string() + "'");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> packed_dib_from_bmp(const std::vector<uint8_t>& f) {
    if (f.size() < FILE_HEADER + INFO_HEADER || f[0] != 'B' || f[1] != 'M')
        throw std::runtime_error("not a bitmap file");
    const uint32_t pixels_at = get32(f, 10);
    const uint32_t header = get32(f, 14);
    if (header != INFO_HEADER)
        throw std::runtime_error("bitmap header of " + std::to_string(header) + " bytes; 40 expected");
    const uint16_t bits = get16(f, 28);
    const uint32_t compression = get32(f, 30);
    uint32_t colours = get32(f, 46);
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    const size_t table = colours * 4 + (compression == 3 ? 12 : 0);
    const size_t packed_head = FILE_HEADER + INFO_HEADER + table;
    if (packed_head > f.size() || pixels_at < packed_head || pixels_at > f.size())
        throw std::runtime_error("bitmap file is damaged");
    std::vector<uint8_t> dib(f.begin() + FILE_HEADER, f.begin() + packed_head);
    dib.insert(dib.end(), f.begin() + pixels_at, f.end());
    return dib;
}

IconSet icons_from_ico(const std::vector<uint8_t>& f) {
    if (f.size() < 6 || get16(f, 0) != 0 || get16(f, 2) != 1) throw std::runtime_error("not an icon file");
    const uint16_t count = get16(f, 4);
    if (count == 0) throw std::runtime_error("icon file holds no image");
    if (f.size() < 6 + 16 * size_t(count)) throw std::runtime_error("icon file is damaged");
    IconSet set;
    for (uint16_t i = 0; i < count; ++i) {
        const size_t e = 6 + 16 * size_t(i);
        const uint32_t size = get32(f, e + 8), at = get32(f, e + 12);
        if (at > f.size() || size > f.size() - at || size < INFO_HEADER)
            throw std::runtime_error("icon file is damaged");
        std::vector<uint8_t> image(f.begin() + at, f.begin() + at + size);
        if (image[0] == 0x89 && image[1] == 'P') throw std::runtime_error("PNG icon images are not supported");
        if (get32(image, 0) != INFO_HEADER) throw std::runtime_error("icon image is not a device-independent bitmap");
        // Width, height, colour count, reserved as in the file; planes and
        // bit count from the image when the file leaves them 0.
        uint16_t planes = get16(f, e + 4), bits = get16(f, e + 6);
        if (planes == 0) planes = get16(image, 12);
        if (bits == 0) bits = get16(image, 14);
        set.directory.insert(set.directory.end(), f.begin() + e, f.begin() + e + 4);
        put16(set.directory, planes);
        put16(set.directory, bits);
        set.directory.insert(set.directory.end(), f.begin() + e + 8, f.begin() + e + 12);
        set.images.push_back(std::move(image));
    }
    return set;
}

std::vector<uint8_t> IconSet::group(uint16_t first_id) const {
    std::vector<uint8_t> g;
    put16(g, 0);
    put16(g, 1);
    put16(g, uint16_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        g.insert(g.end(), directory.begin() + 12 * i, directory.begin() + 12 * (i + 1));
        put16(g, uint16_t(first_id + i));
    }
    return g;
}

}  // namespace rc
