/*
 * Takes over a ready-made window and asks SDL afresh for its corner.
 */
#include "display/sdl/fixed_window_session.h"

namespace rt {

FixedWindowSession::FixedWindowSession(const SessionContext& context, X11Guard* guard, SdlWindowPtr window)
    : ScreenWindowSession(context, guard, false) {
    // A base's member, so set here.
    m_window = std::move(window);
}

Point FixedWindowSession::corner() const {
    Point p;
    SDL_GetWindowPosition(m_window.get(), &p.x, &p.y);
    return p;
}

}  // namespace rt
