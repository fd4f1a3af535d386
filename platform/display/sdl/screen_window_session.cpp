#include "display/sdl/screen_window_session.h"

#include "display/sdl/sdl_x11.h"

#include <algorithm>

namespace rt {

ScreenWindowSession::~ScreenWindowSession() {
    release_grab();
    m_surface.release();
    m_window.reset();
}

void ScreenWindowSession::update_grab() {
    hold(grab_wanted() ? m_window.get() : nullptr);
}

void ScreenWindowSession::release_grab() {
    hold(nullptr);
}

void ScreenWindowSession::hold(SDL_Window* window) {
    if (!m_guard) {
        m_input_grab.hold(window, now_ms());
        return;
    }
    if (const std::optional<X11Window> x = x11_window_of(window)) {
        m_sdl_fd = x11_fd(*x);
        const SDL_Rect& d = desktop();
        m_guard->guard(x->window, m_covers, Rect{d.x, d.y, d.x + d.w, d.y + d.h}, now_ms());
        return;
    }
    m_guard->stop();
    m_sdl_fd = -1;
}

void ScreenWindowSession::warp(Point p) {
    if (m_window)
        SDL_WarpMouseInWindow(m_window.get(), p.x * scale(), p.y * scale());
    else
        Session::warp(p);
}

bool ScreenWindowSession::passes(Uint32 type) const {
    // The guard's grabs bring the real input of what they hold.
    if (!m_guard) return true;
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return !m_guard->keyboard_held();
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return !m_guard->pointer_held();
        default:
            return true;
    }
}

bool ScreenWindowSession::passes(const SDL_WindowEvent& event) const {
    // While the guard holds the keyboard, a change of the X focus (another
    // program setting it) takes nothing from the program: no key goes
    // anywhere else.
    return !(m_guard && m_guard->keyboard_held() &&
             (event.event == SDL_WINDOWEVENT_FOCUS_LOST || event.event == SDL_WINDOWEVENT_FOCUS_GAINED));
}

WindowRole ScreenWindowSession::role(Uint32 sdl_id) const {
    return m_window && SDL_GetWindowID(m_window.get()) == sdl_id ? WindowRole::screen : WindowRole::none;
}

std::optional<uint64_t> ScreenWindowSession::wake_at() const {
    // A grab that is refused is asked for again when its retry is due.
    std::optional<uint64_t> at = m_input_grab.retry_at();
    if (const std::optional<uint64_t> check = GuardedSession::wake_at()) at = at ? std::min(*at, *check) : *check;
    return at;
}

void ScreenWindowSession::after_events(bool grabs_may_be_lost) {
    const uint64_t now = now_ms();
    const std::optional<uint64_t> retry = m_input_grab.retry_at();
    if (grabs_may_be_lost || (retry && *retry <= now)) m_input_grab.renew(now);
    if (guarded()) {
        const std::optional<uint64_t> check = m_guard->check_at();
        if (grabs_may_be_lost || (check && *check <= now)) m_guard->check(now);
    }
    if (m_surface.whole_due() && m_surface.present_whole()) presented();
}

}  // namespace rt
