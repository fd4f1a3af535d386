#include "display/sdl/covering_session.h"

#include "kernel/say.h"

namespace rt {

Presentation CoveringSession::arrange(std::span<const TopWindow>, uint16_t, bool) {
    if (m_fresh || !m_window) {
        if (!m_window) open();
        // The full-screen window has the pointer wherever it goes.
        if (capture_held()) SDL_CaptureMouse(SDL_FALSE);
        if (m_window && focus().active) focus().give(m_window.get());
        m_fresh = false;
    }
    return Presentation::composed;
}

bool CoveringSession::open() {
    const SDL_Rect& d = desktop();
    if (m_guard) {
        // On X11 a window that no window manager handles, over the whole X
        // screen: nothing but the program moves, hides or stacks it, and the
        // guard puts it back when another program does.
        // It stands on the primary monitor alone; the guard's black
        // backdrop covers the others.
        m_cover = m_guard->screen();
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
        m_window.reset(SDL_CreateWindow("brivel", d.x, d.y, d.w, d.h, SDL_WINDOW_BORDERLESS));
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
    } else {
        m_window.reset(SDL_CreateWindow("brivel", SDL_WINDOWPOS_UNDEFINED_DISPLAY(0),
                                        SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), d.w, d.h, SDL_WINDOW_FULLSCREEN_DESKTOP));
    }
    const Status shown = m_window ? m_surface.bind(m_window.get()) : Status(fail(SDL_GetError()));
    if (!shown) {
        say("cannot open a full-screen window: " + shown.why());
        m_surface.release();
        m_window.reset();
        return false;
    }
    update_grab();
    return true;
}

Rect CoveringSession::pointer_bounds(const Rect& screen) const {
    // While the cover is up, every monitor of the X screen, as the screen's
    // coordinates run on over them.
    if (m_window && guarded() && !m_cover.empty()) {
        const Rect c = m_cover.offset(-desktop().x, -desktop().y);
        return {unscaled(c.left), unscaled(c.top), unscaled(c.right), unscaled(c.bottom)};
    }
    return screen;
}

}  // namespace rt
