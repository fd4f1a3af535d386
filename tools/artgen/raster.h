// Palette pictures for the artwork: the 16-colour table that every bitmap
// of the saver uses, an indexed picture type, and the ordered dither that
// turns a grey level into one of the four greys of the table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace artgen {

struct Rgb {
    uint8_t r, g, b;
};

// The colour table of the saver's bitmaps, by index.
inline constexpr std::array<Rgb, 16> PALETTE = {{
    {0, 0, 0},
    {191, 0, 0},
    {0, 191, 0},
    {191, 191, 0},
    {0, 0, 191},
    {191, 0, 191},
    {0, 191, 191},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

enum Colour : uint8_t {
    BLACK = 0,
    DARK_RED = 1,
    DARK_GREEN = 2,
    DARK_MAGENTA = 5,
    LIGHT_GREY = 7,
    DARK_GREY = 8,
    RED = 9,
    MAGENTA = 13,
    WHITE = 15,
};

// A picture of palette indices, rows top-down.
struct Indexed {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Indexed() = default;
    Indexed(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), BLACK) {}
    uint8_t& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The grey level `level` (0 black to 1 white) as black, dark grey, light grey
// or white, dithered with an 8 x 8 ordered pattern anchored at (x, y) = (0, 0).
uint8_t dither_grey(float level, int x, int y);

}  // namespace artgen
