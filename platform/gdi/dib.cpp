/*
 * Decodes an uncompressed bitmap of 1, 4, 8, 24 or 32 bits a pixel from memory into a canvas and,
 * for an icon, a byte mask. The header is checked first and the total size worked out from it;
 * only then are the palette, the pixels and the mask read, in the order in which they lie in the
 * data.
 */
#include "gdi/dib.h"

#include <cstdlib>

namespace rt {

namespace {

// Reads little-endian, byte by byte, so `at` needs no alignment; the caller makes sure the bytes
// are there.
uint32_t u32(std::span<const uint8_t> d, size_t at) {
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}
uint16_t u16(std::span<const uint8_t> d, size_t at) {
    return uint16_t(d[at] | (d[at + 1] << 8));
}

size_t row_bytes(int width, int bits) {
    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 12 bytes.
    return ((size_t(width) * size_t(bits) + 31) / 32) * 4;
}

}  // namespace

std::optional<DecodedDib> decode_dib(std::span<const uint8_t> d, bool icon) {
    constexpr int MAX_SIDE = 8192;
    if (d.size() < 40) return std::nullopt;
    const uint32_t header = u32(d, 0);
    if (header < 40 || header > d.size()) return std::nullopt;
    const int32_t width = int32_t(u32(d, 4));
    int32_t height = int32_t(u32(d, 8));
    const int bits = u16(d, 14);
    const uint32_t compression = u32(d, 16);
    uint32_t colours = u32(d, 32);
    if (compression != 0 || width <= 0 || width > MAX_SIDE || height == 0 || std::abs(height) > 2 * MAX_SIDE)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    const bool bottom_up = height > 0;
    height = std::abs(height);
    // An icon's height counts the picture and its mask together: 64 means 32 rows of each.
    if (icon) height /= 2;
    if (height == 0) return std::nullopt;
    if (bits <= 8) {
        // Zero stands for the full palette, 16 entries at 4 bits; a larger count than the depth
        // allows is cut to that.
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    } else {
        colours = 0;
    }
    const size_t table_at = header;
    const size_t pixels_at = table_at + size_t(colours) * 4;
    const size_t stride = row_bytes(width, bits);
    const size_t mask_stride = row_bytes(width, 1);
    const size_t need = pixels_at + stride * size_t(height) + (icon ? mask_stride * size_t(height) : 0);
    // The loops below index without checks and rely on this test.
    if (need > d.size()) return std::nullopt;

    std::vector<Pixel> palette(colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const size_t e = table_at + i * 4;
        // Entries are stored blue, green, red and an unused byte.
        palette[i] = rgb_pixel(d[e + 2], d[e + 1], d[e]);
    }
    DecodedDib out{Canvas(width, height), {}};
    for (int y = 0; y < height; ++y) {
        // In a bottom-up bitmap of 3 rows, the top row is stored row 2.
        const int src_row = bottom_up ? height - 1 - y : y;
        const uint8_t* row = d.data() + pixels_at + size_t(src_row) * stride;
        Pixel* dst = out.pixels.row(y);
        for (int x = 0; x < width; ++x) {
            switch (bits) {
                case 1:
                    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. The
                    // remainder keeps an index within a short palette.
                    dst[x] = palette[((row[x / 8] >> (7 - x % 8)) & 1) % colours];
                    break;
                case 4:
                    // Even pixels are in the high half of the byte.
                    dst[x] = palette[(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4) % colours];
                    break;
                case 8:
                    dst[x] = palette[row[x] % colours];
                    break;
                case 24:
                    dst[x] = rgb_pixel(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
                    break;
                case 32:
                    // The fourth byte is dropped, as canvas pixels keep their top byte zero.
                    dst[x] = rgb_pixel(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]);
                    break;
            }
        }
    }
    if (icon) {
        out.mask.resize(size_t(width) * size_t(height));
        const size_t mask_at = pixels_at + stride * size_t(height);
        for (int y = 0; y < height; ++y) {
            const int src_row = bottom_up ? height - 1 - y : y;
            const uint8_t* row = d.data() + mask_at + size_t(src_row) * mask_stride;
            // One byte a pixel with no row padding, the layout that Canvas::copy_masked takes; 1
            // leaves the pixel out.
            for (int x = 0; x < width; ++x)
                out.mask[size_t(y) * size_t(width) + size_t(x)] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return out;
}

}  // namespace rt
