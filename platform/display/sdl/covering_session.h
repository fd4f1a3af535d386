// The desktop's session while a window of the program covers the whole
// screen (a running saver): one full-screen window over every monitor,
// painted from the composed screen, holding the keyboard and the pointer
// while the program wants them.
//
// On X11 (with the display's own connection, X11Guard) the window is one
// that no window manager handles, on the primary monitor, over a black
// backdrop of the guard's that covers the rest of the X screen; the guard
// keeps both there and on top, holds the grabs and brings the input, and
// the pointer goes over every monitor. Elsewhere it is SDL's full-screen
// window of the primary display, with SDL's grabs.
//
// The window comes up at the first arrangement, before the desktop's
// windows of the session before it go, so that the desktop does not show in
// between; a window that could not be opened is tried again at the next
// arrangement.
#pragma once

#include "display/sdl/screen_window_session.h"

namespace rt {

class CoveringSession final : public ScreenWindowSession {
public:
    // `guard`: the display's own X connection, null where it has none.
    CoveringSession(const SessionContext& context, X11Guard* guard) : ScreenWindowSession(context, guard, true) {}

    bool shows(bool covered) const override { return covered; }
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    Rect pointer_bounds(const Rect& screen) const override;
    bool came_up_under_pointer(Uint32 sdl_id) const override { return role(sdl_id) == WindowRole::screen; }

private:
    bool open();

    bool m_fresh = true;  // not arranged yet
    Rect m_cover;         // the window's X screen, while the guard covers it
};

}  // namespace rt
