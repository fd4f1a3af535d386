/*
 * Moves SDL's keyboard and mouse grabs from one window to the next, and while either is reported
 * missing names a time for another look.
 */
#include "display/sdl/sdl_grab.h"

namespace rt {
namespace {

constexpr uint64_t RETRY_EVERY_MS = 250;

}  // namespace

void InputGrab::hold(SDL_Window* window, uint64_t now_ms) {
    if (window == m_window) return;
    // The old window is still passed to SDL here, so it must not have been destroyed yet.
    if (m_window) {
        SDL_SetWindowKeyboardGrab(m_window, SDL_FALSE);
        SDL_SetWindowMouseGrab(m_window, SDL_FALSE);
    }
    m_window = window;
    m_report.reset(now_ms);
    if (!window) return;
    SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
    SDL_SetWindowMouseGrab(window, SDL_TRUE);
    renew(now_ms);
}

void InputGrab::renew(uint64_t now_ms) {
    if (!m_window) return;
    // Set on every look, so a grab still refused at 1000 is next due at 1250; a stale time would
    // stay due and keep the waiting loop spinning.
    m_last_try = now_ms;
    // SDL grabs only a window that has the focus; until then it reports
    // none.
    const char* none = "the window system reports no grab";
    m_report.note(SDL_GetWindowKeyboardGrab(m_window) ? nullptr : none,
                  SDL_GetWindowMouseGrab(m_window) ? nullptr : none, now_ms);
}

std::optional<uint64_t> InputGrab::retry_at() const {
    if (!m_window || m_report.both_held()) return std::nullopt;
    return m_last_try + RETRY_EVERY_MS;
}

}  // namespace rt
