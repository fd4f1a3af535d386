// Where the compositor's outputs lie in the runtime's screen coordinates.
//
// The runtime's screen is the first output: its top-left corner is the
// screen's (0, 0) and its size the screen's. The other outputs keep their
// places relative to it as the compositor lays them out (xdg-output's
// logical position, or wl_output's geometry where there is no xdg-output),
// so that the pointer's positions over any output's surface run on from the
// screen's, as they do over the monitors of an X screen.
#pragma once

#include "gdi/canvas.h"

#include <span>

namespace rt::wl {

class OutputLayout {
public:
    // `first`: the first output's place in the compositor's layout.
    explicit OutputLayout(const Rect& first = {}) : m_origin{first.left, first.top} {}

    // A point at `local` on the surface that covers the output at `output`
    // (compositor coordinates), in screen coordinates.
    Point to_screen(const Rect& output, Point local) const {
        return {output.left - m_origin.x + local.x, output.top - m_origin.y + local.y};
    }
    // An output's place in screen coordinates.
    Rect to_screen(const Rect& output) const { return output.offset(-m_origin.x, -m_origin.y); }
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
};

}  // namespace rt::wl
