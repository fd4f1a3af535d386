// The desktop's windows that other programs are handed, and another
// program's window that owns this program's windows (see
// desktop_windows_session.h). All of it is X11's, through sdl_x11.h;
// elsewhere the session has none of them.
#include "display/sdl/desktop_windows_session.h"
#include "display/sdl/sdl_x11.h"

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

namespace rt {

std::optional<std::string> DesktopWindowsSession::native_window(uint16_t window) {
    if (Native* n = native_by_id(window))
        if (const std::optional<X11Window> x = x11_window_of(n->window.get())) return x11_window_id(x->window);
    return std::nullopt;
}

std::optional<std::string> DesktopWindowsSession::host_window(uint16_t window, uint16_t key, const Rect& area) {
    Native* n = native_by_id(window);
    const std::optional<X11Window> x = n ? x11_window_of(n->window.get()) : std::nullopt;
    if (!x || area.empty()) return std::nullopt;
    end_host_window(key);
    // Black until the other program draws; it gets no input of its own, which
    // stays the program's.
    const unsigned long made = x11_make_host_window(*x, area.times(scale()));
    if (!made) return std::nullopt;
    n->hosted[key] = made;
    return x11_window_id(made);
}

void DesktopWindowsSession::end_host_window(uint16_t key) {
    for (Native& n : m_natives) {
        const auto it = n.hosted.find(key);
        if (it == n.hosted.end()) continue;
        if (const std::optional<X11Window> x = x11_window_of(n.window.get())) x11_destroy_window(*x, it->second);
        n.hosted.erase(it);
    }
}

bool DesktopWindowsSession::activate_owned_elsewhere(uint16_t window) {
    Native* n = native_by_id(window);
    const std::optional<X11Window> x = n ? x11_window_of(n->window.get()) : std::nullopt;
    return x && x11_activate_owned(*x);
}

void DesktopWindowsSession::own_by_foreign_window(SDL_Window* window) {
    const std::optional<std::string> owner = environment::value(environment::OWNER_WINDOW);
    if (!owner) return;
    const std::optional<X11Window> x = x11_window_of(window);
    if (!x) return;
    // Said once for the whole run, whichever session's window it was.
    static bool said = false;
    const std::optional<unsigned long> id = x11_parse_window_id(*owner);
    if (!id || !x11_set_owner(*x, *id)) {
        if (!said) say("BRIVEL_OWNER_WINDOW=" + echo(*owner) + " is not a window of this display");
        said = true;
    }
}

}  // namespace rt
