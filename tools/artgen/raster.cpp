// The ordered grey dither of the artwork (see raster.h).
#include "artgen/raster.h"

#include <algorithm>

namespace artgen {

namespace {

constexpr int BAYER[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

// The greys of the palette in order of brightness, with their levels.
constexpr uint8_t GREYS[] = {BLACK, DARK_GREY, LIGHT_GREY, WHITE};
constexpr float LEVELS[] = {0.0f, 128.0f / 255.0f, 192.0f / 255.0f, 1.0f};

}  // namespace

uint8_t dither_grey(float level, int x, int y) {
    level = std::clamp(level, 0.0f, 1.0f);
    int band = 0;
    while (band < 2 && level > LEVELS[band + 1]) ++band;
    const float t = (level - LEVELS[band]) / (LEVELS[band + 1] - LEVELS[band]);
    const float threshold = (float(BAYER[y & 7][x & 7]) + 0.5f) / 64.0f;
    return GREYS[t > threshold ? band + 1 : band];
}

}  // namespace artgen
