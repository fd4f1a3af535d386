/*
 * Checks a packed DIB's header and sizes, then expands its rows into a canvas, top row first.
 * read_dib_layout() works out where the table, image and mask lie and refuses data too short to
 * hold them. decode_dib() relies on that and indexes the bytes without further checks, so a depth
 * accepted there also needs a case in the pixel switch.
 */
#include "gdi/dib.h"

#include <cstdlib>

namespace rt {

namespace {

// Little-endian, put together byte by byte, so the data needs no alignment; the caller must ensure
// that at + 3 lies within it.
uint32_t u32(std::span<const uint8_t> d, size_t at) {
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}
uint16_t u16(std::span<const uint8_t> d, size_t at) {
    return uint16_t(d[at] | (d[at + 1] << 8));
}

// Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, which take 16 bytes.
size_t row_bytes(int width, int bits) {
    return ((size_t(width) * size_t(bits) + 31) / 32) * 4;
}

}  // namespace

std::optional<DibLayout> read_dib_layout(std::span<const uint8_t> d, bool icon) {
    constexpr int MAX_SIDE = 8192;
    if (d.size() < 40) return std::nullopt;
    const uint32_t header = u32(d, 0);
    if (header < 40 || header > d.size()) return std::nullopt;
    DibLayout l;
    l.width = int32_t(u32(d, 4));
    int32_t height = int32_t(u32(d, 8));
    l.bits = u16(d, 14);
    const uint32_t compression = u32(d, 16);
    l.colours = u32(d, 32);
    // A negative height means rows stored top first. Its limit is twice the width's and is tested
    // before an icon's height is halved.
    if (compression != 0 || l.width <= 0 || l.width > MAX_SIDE || height == 0 || std::abs(height) > 2 * MAX_SIDE)
        return std::nullopt;
    if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 24 && l.bits != 32) return std::nullopt;
    l.bottom_up = height > 0;
    l.height = std::abs(height);
    if (icon) l.height /= 2;
    if (l.height == 0) return std::nullopt;
    if (l.bits <= 8) {
        // Zero means a full table, and too large a count is cut to what the bits can index. A
        // smaller one is kept, so a pixel may name an entry beyond it.
        if (l.colours == 0 || l.colours > (1u << l.bits)) l.colours = 1u << l.bits;
    } else {
        l.colours = 0;
    }
    l.table_at = header;
    l.pixels_at = l.table_at + size_t(l.colours) * 4;
    l.stride = row_bytes(l.width, l.bits);
    const size_t mask_stride = row_bytes(l.width, 1);
    // A 32 by 32 icon of 4 bits with a 40-byte header and 16 colours has its pixels at 104, then
    // 512 bytes of image and 128 of mask: 744 in all.
    const size_t need = l.pixels_at + l.stride * size_t(l.height) + (icon ? mask_stride * size_t(l.height) : 0);
    if (need > d.size()) return std::nullopt;
    return l;
}

std::optional<DecodedDib> decode_dib(std::span<const uint8_t> d, bool icon) {
    const std::optional<DibLayout> layout = read_dib_layout(d, icon);
    if (!layout) return std::nullopt;
    const int width = layout->width;
    const int height = layout->height;
    const int bits = layout->bits;
    const bool bottom_up = layout->bottom_up;
    const uint32_t colours = layout->colours;
    const size_t table_at = layout->table_at;
    const size_t pixels_at = layout->pixels_at;
    const size_t stride = layout->stride;
    const size_t mask_stride = row_bytes(width, 1);

    std::vector<Pixel> palette(colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t e = table_at + i * 4;
        palette[i] = rgb_pixel(d[e + 2], d[e + 1], d[e]);
    }
    DecodedDib out{Canvas(width, height), {}};
    for (int y = 0; y < height; ++y) {
        const int src_row = bottom_up ? height - 1 - y : y;
        const uint8_t* row = d.data() + pixels_at + size_t(src_row) * stride;
        Pixel* dst = out.pixels.row(y);
        for (int x = 0; x < width; ++x) {
            switch (bits) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 9 reads bit 6 of row[1].
                    dst[x] = palette[((row[x / 8] >> (7 - x % 8)) & 1) % colours];
                    break;
                case 4:
                    dst[x] = palette[(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4) % colours];
                    break;
                case 8:
                    // The remainder keeps the index inside a short table: with 10 colours, 12
                    // reads entry 2.
                    dst[x] = palette[row[x] % colours];
                    break;
                case 24:
                    dst[x] = rgb_pixel(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                    break;
                case 32:
                    dst[x] = rgb_pixel(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                    break;
            }
        }
    }
    if (icon) {
        out.mask.resize(size_t(width) * size_t(height));
        // The mask follows the image in the same row order, and is unpacked to one byte a pixel
        // without padding, as copy_masked() takes it.
        const size_t mask_at = pixels_at + stride * size_t(height);
        for (int y = 0; y < height; ++y) {
            const int src_row = bottom_up ? height - 1 - y : y;
            const uint8_t* row = d.data() + mask_at + size_t(src_row) * mask_stride;
            for (int x = 0; x < width; ++x)
                out.mask[size_t(y) * size_t(width) + size_t(x)] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return out;
}

}  // namespace rt
