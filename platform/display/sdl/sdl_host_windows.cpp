// The display's windows that other programs are handed: the X window that
// shows a top-level window of the program, X windows made over parts of one
// for another program to draw in (a saver in embedded mode), and another
// program's window that owns this program's windows (BRIVEL_OWNER_WINDOW,
// a dialog started for that program). All of it is X11's; elsewhere the
// display has none of them.
#include "display/sdl/sdl_display.h"

#include "kernel/echo.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <cstdlib>

#if BRIVEL_X11
#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace rt {

namespace {

#if BRIVEL_X11
struct XWindowOf {
    ::Display* display = nullptr;
    ::Window window = 0;
};

std::optional<XWindowOf> x_window_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return XWindowOf{info.info.x11.display, info.info.x11.window};
}

std::string window_id_text(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

// Whether `id` is a window of the X server, asked in a trap: the error of
// a window that is not would end the program.
bool window_exists(::Display* display, ::Window id) {
    x11::ErrorTrap trap(display);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(display, id, &attributes);
    return found && trap.errors() == 0;
}
#endif

}  // namespace

std::optional<std::string> SdlDisplay::native_window(uint16_t window) {
#if BRIVEL_X11
    if (Native* n = native_by_id(window))
        if (const std::optional<XWindowOf> x = x_window_of(n->window.get())) return window_id_text(x->window);
#else
    (void)window;
#endif
    return std::nullopt;
}

std::optional<std::string> SdlDisplay::host_window(uint16_t window, uint16_t key, const Rect& area) {
#if BRIVEL_X11
    Native* n = native_by_id(window);
    const std::optional<XWindowOf> x = n ? x_window_of(n->window.get()) : std::nullopt;
    if (!x || area.empty()) return std::nullopt;
    end_host_window(key);
    // Black until the other program draws; it gets no input of its own, which
    // stays the program's.
    const unsigned long black = BlackPixel(x->display, DefaultScreen(x->display));
    const ::Window made = XCreateSimpleWindow(x->display, x->window, area.left, area.top, unsigned(area.width()),
                                              unsigned(area.height()), 0, black, black);
    if (!made) return std::nullopt;
    XMapWindow(x->display, made);
    XFlush(x->display);
    n->hosted[key] = made;
    return window_id_text(made);
#else
    (void)window, (void)key, (void)area;
    return std::nullopt;
#endif
}

void SdlDisplay::end_host_window(uint16_t key) {
#if BRIVEL_X11
    for (Native& n : m_natives) {
        const auto it = n.hosted.find(key);
        if (it == n.hosted.end()) continue;
        if (const std::optional<XWindowOf> x = x_window_of(n.window.get())) {
            XDestroyWindow(x->display, it->second);
            XFlush(x->display);
        }
        n.hosted.erase(it);
    }
#else
    (void)key;
#endif
}

void SdlDisplay::own_by_foreign_window(SDL_Window* window) {
#if BRIVEL_X11
    const char* owner = std::getenv("BRIVEL_OWNER_WINDOW");
    if (!owner || !*owner) return;
    const std::optional<XWindowOf> x = x_window_of(window);
    if (!x) return;
    char* end = nullptr;
    const unsigned long id = std::strtoul(owner, &end, 0);
    static bool said = false;
    if (*end || id == 0 || !window_exists(x->display, ::Window(id))) {
        if (!said)
            std::fprintf(stderr, "brivel: BRIVEL_OWNER_WINDOW=%s is not a window of this display\n",
                         echo(owner).c_str());
        said = true;
        return;
    }
    XSetTransientForHint(x->display, x->window, ::Window(id));
#else
    (void)window;
#endif
}

}  // namespace rt
