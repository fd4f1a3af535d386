// What a preview's miniature should show: a headless snapshot of the
// saver's screen reduced by the miniature display's own box filter, for the
// tests that compare the frame, or the settings dialog's monitor, with it.
#pragma once

#include "display/miniature/box_filter.h"
#include "support/scenario.h"

namespace scenario {

inline Image reduced(const Image& screen, int width, int height) {
    rt::Canvas source(screen.width, screen.height);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) source.set(x, y, screen.at(x, y));
    rt::Canvas target(width, height);
    rt::preview::BoxFilter(screen.width, screen.height, width, height).scale(source, source.bounds(), target);
    Image out{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.pixels.push_back(target.at(x, y));
    return out;
}

// The part of `image` at (left, top) of `width` x `height`.
inline Image part_of(const Image& image, int left, int top, int width, int height) {
    Image out{width, height, {}};
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) out.pixels.push_back(image.at(x, y));
    return out;
}

// How many pixels of two images of one size differ.
inline int differing_pixels(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

}  // namespace scenario
