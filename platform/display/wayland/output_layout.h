// Where the compositor's outputs lie in the runtime's screen coordinates.
//
// The runtime's screen is the first output: its top-left corner is the
// screen's (0, 0) and its size the screen's. The other outputs keep their
// places relative to it as the compositor lays them out (xdg-output's
// logical position, or wl_output's geometry where there is no xdg-output),
// so that the pointer's positions over any output's surface run on from the
// screen's, as they do over the monitors of an X screen.
//
// A screen at the first output's own pixels (a saver's on an output of
// scale N) has N of its pixels to a unit of the compositor's layout on a
// side: every place and offset of the layout is N times as large on it.
#pragma once

#include "gdi/canvas.h"

#include <cmath>

#include <span>

namespace rt::wl {

class OutputLayout {
public:
    // `first`: the first output's place in the compositor's layout;
    // `scale`: the screen's pixels to a unit of the layout on a side.
    explicit OutputLayout(const Rect& first = {}, int scale = 1)
        : m_origin{first.left, first.top}, m_scale(scale < 1 ? 1 : scale) {}

    int scale() const { return m_scale; }
    // The point at (x, y) on the surface that covers the output at
    // `output` (both in compositor coordinates), in screen coordinates: the
    // screen's pixel under it.
    Point to_screen(const Rect& output, double x, double y) const {
        return {static_cast<int>(std::floor((output.left - m_origin.x + x) * m_scale)),
                static_cast<int>(std::floor((output.top - m_origin.y + y) * m_scale))};
    }
    // An output's place in screen coordinates.
    Rect to_screen(const Rect& output) const { return output.offset(-m_origin.x, -m_origin.y).times(m_scale); }
    // Where the pointer can be: every output (in screen coordinates) and
    // the screen.
    Rect pointer_bounds(std::span<const Rect> outputs, const Rect& screen) const {
        Rect all = screen;
        for (const Rect& o : outputs)
            if (!o.empty()) all = all.unite(to_screen(o));
        return all;
    }

private:
    Point m_origin;
    int m_scale;
};

}  // namespace rt::wl
