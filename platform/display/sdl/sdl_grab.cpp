#include "display/sdl/sdl_grab.h"

#include <SDL_syswm.h>

#if BRIVEL_X11
#include <X11/Xlib.h>
#endif

#include <cstdio>

namespace rt {
namespace {

// A refusal this long is no longer the window coming up or a menu of the
// desktop letting go: it is said.
constexpr uint64_t REPORT_AFTER_MS = 1000;
constexpr uint64_t RETRY_EVERY_MS = 250;

#if BRIVEL_X11
struct XTarget {
    Display* display = nullptr;
    ::Window window = 0;
};

std::optional<XTarget> x_target(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return XTarget{info.info.x11.display, info.info.x11.window};
}

const char* refusal_of(int status) {
    switch (status) {
        case GrabSuccess:
            return nullptr;
        case AlreadyGrabbed:
            return "another program holds it";
        case GrabFrozen:
            return "another program's grab has frozen it";
        case GrabNotViewable:
            return "the window is not on the screen";
        case GrabInvalidTime:
            return "the X server refused it as out of date";
        default:
            return "the X server refused it";
    }
}
#endif

}  // namespace

void InputGrab::hold(SDL_Window* window, uint64_t now_ms) {
    if (window == m_window) return;
    if (m_window) release();
    m_window = window;
    m_keyboard.refused_since = m_pointer.refused_since = now_ms;
    if (!window) return;
#if BRIVEL_X11
    m_server_grab = x_target(window).has_value();
#endif
    if (!m_server_grab) {
        SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
        SDL_SetWindowMouseGrab(window, SDL_TRUE);
    }
    renew(now_ms);
}

void InputGrab::renew(uint64_t now_ms) {
    if (!m_window) return;
    m_last_try = now_ms;
    const char* keyboard_refusal = nullptr;
    const char* pointer_refusal = nullptr;
    take(keyboard_refusal, pointer_refusal);
    note(m_keyboard, keyboard_refusal, now_ms);
    note(m_pointer, pointer_refusal, now_ms);
}

std::optional<uint64_t> InputGrab::retry_at() const {
    if (!m_window || (m_keyboard.held && m_pointer.held)) return std::nullopt;
    return m_last_try + RETRY_EVERY_MS;
}

void InputGrab::take(const char*& keyboard_refusal, const char*& pointer_refusal) {
#if BRIVEL_X11
    if (m_server_grab) {
        const std::optional<XTarget> x = x_target(m_window);
        if (!x) {
            keyboard_refusal = pointer_refusal = "the window is gone";
            return;
        }
        // Taking a grab this connection holds already only confirms it.
        keyboard_refusal =
            refusal_of(XGrabKeyboard(x->display, x->window, True, GrabModeAsync, GrabModeAsync, CurrentTime));
        // Confined to the window, which covers the screen: the pointer
        // cannot reach another screen of the desktop either.
        const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        pointer_refusal = refusal_of(XGrabPointer(x->display, x->window, True, mask, GrabModeAsync, GrabModeAsync,
                                                  x->window, None, CurrentTime));
        return;
    }
#endif
    // SDL grabs only a window that has the focus; until then it reports
    // none.
    if (!SDL_GetWindowKeyboardGrab(m_window)) keyboard_refusal = "the window system reports no grab";
    if (!SDL_GetWindowMouseGrab(m_window)) pointer_refusal = "the window system reports no grab";
}

void InputGrab::release() {
#if BRIVEL_X11
    if (m_server_grab) {
        if (const std::optional<XTarget> x = x_target(m_window)) {
            if (m_keyboard.held) XUngrabKeyboard(x->display, CurrentTime);
            if (m_pointer.held) XUngrabPointer(x->display, CurrentTime);
            XFlush(x->display);
        }
    }
#endif
    if (!m_server_grab) {
        SDL_SetWindowKeyboardGrab(m_window, SDL_FALSE);
        SDL_SetWindowMouseGrab(m_window, SDL_FALSE);
    }
    m_window = nullptr;
    m_server_grab = false;
    for (Device* d : {&m_keyboard, &m_pointer}) {
        d->held = false;
        d->told = false;
    }
}

void InputGrab::note(Device& d, const char* refusal, uint64_t now_ms) {
    if (!refusal) {
        if (d.told) std::fprintf(stderr, "brivel: the %s is grabbed now\n", d.name);
        d.held = true;
        d.told = false;
        return;
    }
    if (d.held) d.refused_since = now_ms;
    d.held = false;
    if (!d.told && now_ms - d.refused_since >= REPORT_AFTER_MS) {
        std::fprintf(stderr, "brivel: cannot grab the %s: %s; still trying\n", d.name, refusal);
        d.told = true;
    }
}

}  // namespace rt
