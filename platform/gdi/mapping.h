// A device context's mapping mode: how the logical coordinates that a
// program draws in become the device's pixels.
//
// A logical point goes through the window (origin and extent) and the
// viewport (origin and extent): device = (logical - window origin) *
// viewport extent / window extent + viewport origin, rounded to the nearest
// pixel. MM_TEXT fixes both extents at 1, so there a logical unit is a pixel
// and only the origins move the picture; MM_ANISOTROPIC takes any extents,
// and MM_ISOTROPIC keeps a logical unit equally long on both axes by
// shrinking the viewport extent on the axis that would stretch more.
#pragma once

#include <windows.h>

#include "gdi/canvas.h"

namespace rt {

// The widest pen, in pixels, that a mapping makes of a logical width.
inline constexpr int MAX_PEN_WIDTH = 256;

struct Mapping {
    int mode = MM_TEXT;
    Point window_org;
    Point window_ext{1, 1};
    Point viewport_org;
    Point viewport_ext{1, 1};

    // A logical point in device coordinates; a point more than 2^29 pixels
    // out is kept at that distance.
    Point to_device(Point logical) const;
    // A logical rectangle in device coordinates, its edges swapped on an
    // axis that runs backwards, so that left and top stay the smaller edges
    // of a rectangle that is not empty.
    Rect to_device(const Rect& logical) const;
    // A pen's width in pixels: width 0 is always one pixel; any other width
    // is in logical units along the x axis, at least one pixel and at most
    // MAX_PEN_WIDTH.
    int pen_width(int logical_width) const;

    // Sets the mode; leaving MM_TEXT keeps the extents it had, entering it
    // puts them back to 1. False for a mode this runtime does not offer.
    bool set_mode(int new_mode);
    // Sets an extent; false (and nothing changes) for a zero extent. In
    // MM_TEXT the extents cannot change and the call is ignored.
    bool set_window_ext(Point ext);
    bool set_viewport_ext(Point ext);

private:
    // In MM_ISOTROPIC: shrinks the viewport extent on the axis whose scale
    // is larger, so that both axes have the smaller scale.
    void make_isotropic();
};

// A point as the 16-bit services return it: MAKELONG(x, y).
DWORD point_dword(Point p);

}  // namespace rt
