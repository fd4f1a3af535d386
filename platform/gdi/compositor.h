// The compositor puts the top-level windows' surfaces onto the screen.
//
// Drawing marks screen rectangles dirty; before the program waits, the
// dirty rectangles are composed (the windows stacked back to front, the
// desktop's colour where no window is) into the display's screen and presented, and nothing
// else is. A dirty rectangle covered entirely by one window is a single copy
// from that window's surface.
#pragma once

#include "gdi/canvas.h"

#include <vector>

namespace rt {

class Display;
class WindowManager;

class Compositor {
public:
    void mark(const Rect& screen_rect);
    void mark_all(const Rect& screen) { mark(screen); }
    bool has_dirty() const { return !m_dirty.empty(); }
    void compose_and_present(const WindowManager& windows, Display& display);
    void set_desktop(Pixel colour) { m_desktop = colour; }

private:
    static constexpr size_t MAX_RECTS = 16;
    std::vector<Rect> m_dirty;
    Pixel m_desktop = 0;
};

}  // namespace rt
