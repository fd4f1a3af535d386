// The session of BRIVEL_SCREEN=WxH: one ordinary window of that size stands
// for the whole screen, and everything is composed into it. It holds the
// keyboard and the pointer while the program wants them, for the window
// wherever it is (on X11 with the display's own connection's grabs, which
// keep the pointer inside it), and never covers anything else.
#pragma once

#include "display/sdl/screen_window_session.h"

namespace rt {

class FixedWindowSession final : public ScreenWindowSession {
public:
    // `guard`: the display's own X connection, null where it has none.
    FixedWindowSession(const SessionContext& context, X11Guard* guard, SdlWindowPtr window);
    // Makes the composed screen on the window.
    Status start() { return m_surface.bind(m_window.get()); }

    Presentation arrange(std::span<const TopWindow>, uint16_t, bool) override { return Presentation::composed; }
    Point corner() const override;
};

}  // namespace rt
