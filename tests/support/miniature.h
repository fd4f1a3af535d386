// What a preview's miniature should show: a picture of the saver's screen
// (a headless snapshot of it) reduced by the miniature display's own box
// filter, for the tests that compare the frame, or the settings dialog's
// monitor, with it.
#pragma once

#include "display/miniature/box_filter.h"

namespace scenario {

// Of either test's picture type (width, height, pixels 0xRRGGBB row by row).
template <class Picture>
Picture reduced(const Picture& screen, int width, int height) {
    rt::Canvas source(screen.width, screen.height);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) source.set(x, y, screen.at(x, y));
    rt::Canvas target(width, height);
    rt::preview::BoxFilter(screen.width, screen.height, width, height).scale(source, source.bounds(), target);
    Picture out{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.pixels.push_back(target.at(x, y));
    return out;
}

// The part of `image` at (left, top) of `width` x `height`.
template <class Picture>
Picture part_of(const Picture& image, int left, int top, int width, int height) {
    Picture out{width, height, {}};
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) out.pixels.push_back(image.at(x, y));
    return out;
}

// How many pixels of two images of one size differ.
template <class Picture>
int differing_pixels(const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

}  // namespace scenario
