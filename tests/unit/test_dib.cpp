// A DIB whose colour table is shorter than its bits can index: every pixel
// takes an entry that is there.
#include "gdi/dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A header of 40 bytes, `colours` table entries of (b, g, r, 0) = (1, 2, 3),
// then `height` rows of `ink` bytes.
std::vector<uint8_t> dib(int bits, uint32_t colours, int width, int height, uint8_t ink) {
    const size_t row = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    std::vector<uint8_t> d(40 + colours * 4 + size_t(height) * row, 0);
    put32(d, 0, 40);
    put32(d, 4, uint32_t(width));
    put32(d, 8, uint32_t(height));
    d[12] = 1;
    d[14] = uint8_t(bits);
    put32(d, 32, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        d[40 + i * 4] = 1;
        d[40 + i * 4 + 1] = 2;
        d[40 + i * 4 + 2] = 3;
    }
    for (size_t i = 40 + colours * 4; i < d.size(); ++i) d[i] = ink;
    return d;
}

TEST(Dib, PixelsBeyondAShortColourTableTakeAnEntryThatIsThere) {
    for (const int bits : {1, 4, 8}) {
        const std::vector<uint8_t> d = dib(bits, 1, 8, 2, 0xFF);
        const auto decoded = rt::decode_dib(d, false);
        ASSERT_TRUE(decoded) << bits << " bits";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(decoded->pixels.at(x, y), rt::rgb_pixel(3, 2, 1)) << bits << " bits";
    }
}

}  // namespace
