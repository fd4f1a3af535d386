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

// A packed DIB of 1, 4, 8, 24 or 32 bits per pixel, uncompressed.
// With `icon`, the height is doubled and an AND mask follows the image.
std::optional<DecodedDib> decode_dib(std::span<const uint8_t> data, bool icon = false);

}  // namespace rt
