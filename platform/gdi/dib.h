// Device-independent bitmaps: a packed DIB (header, colour table, pixels)
// turned into device pixels. The data may come from anywhere, so every size
// is checked against the bytes there are before a pixel is read.
#pragma once

#include "gdi/canvas.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rt {

struct DecodedDib {
    Canvas pixels;
    std::vector<uint8_t> mask;  // for icons: 1 where the image is transparent
};

// Where a packed DIB keeps its parts, from its header; every part lies
// within the data.
struct DibLayout {
    int width = 0;
    int height = 0;  // of the image, without an icon's mask
    int bits = 0;
    bool bottom_up = true;
    uint32_t colours = 0;  // entries in the colour table
    size_t table_at = 0;
    size_t pixels_at = 0;
    size_t stride = 0;  // bytes a row of the image
};

// The layout of a packed DIB of 1, 4, 8, 24 or 32 bits per pixel,
// uncompressed, that decode_dib() can turn into pixels; nothing for data it
// could not. With `icon`, the height is doubled and an AND mask follows the
// image.
std::optional<DibLayout> read_dib_layout(std::span<const uint8_t> data, bool icon = false);

// The pixels (and an icon's mask) of such a DIB.
std::optional<DecodedDib> decode_dib(std::span<const uint8_t> data, bool icon = false);

}  // namespace rt
