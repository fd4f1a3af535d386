// Windows handed between programs (see foreign_window.h).
#include "x11/foreign_window.h"

#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace rt::x11 {

// Base 0 lets the prefix choose the radix: "0x1a", "032" and "26" all give 26. The copy supplies
// the terminating NUL strtoul needs, and errno is cleared because strtoul sets it only on failure.
// Trailing characters, overflow and 0 give nullopt.
std::optional<unsigned long> parse_window_id(std::string_view text) {
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(s.c_str(), &end, 0);
    if (s.empty() || errno != 0 || !end || *end != 0 || id == 0) return std::nullopt;
    return id;
}

// The longest 64-bit text is 19 bytes with its NUL, so 24 suffice; parse_window_id() reads the
// result back.
std::string window_id_text(unsigned long window) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

bool window_exists(Display* display, unsigned long window) {
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    const Status found = XGetWindowAttributes(display, window, &attributes);
    return found && trap.errors() == 0;
}

std::optional<Box> window_size(Display* display, unsigned long window) {
    ErrorTrap trap(display);
    XWindowAttributes a;
    if (!window || !XGetWindowAttributes(display, window, &a)) return std::nullopt;
    return Box{0, 0, a.width, a.height};
}

// Translating the window's own origin gives its place on the root even when it is nested in other
// windows, where its attributes would be relative to the parent.
std::optional<Corner> root_position(Display* display, unsigned long window) {
    Window child = 0;
    int x = 0, y = 0;
    ErrorTrap trap(display);
    if (!window || !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return Corner{x, y};
}

unsigned long make_host_window(Display* display, unsigned long parent, const Box& area) {
    // Black until the other program draws.
    const unsigned long black = BlackPixel(display, DefaultScreen(display));
    const Window made = XCreateSimpleWindow(display, parent, area.x, area.y, unsigned(area.width),
                                            unsigned(area.height), 0, black, black);
    if (!made) return 0;
    XMapWindow(display, made);
    // The id may be handed to another program, so the requests must leave Xlib's buffer now.
    XFlush(display);
    return made;
}

void destroy_window(Display* display, unsigned long window) {
    XDestroyWindow(display, window);
    XFlush(display);
}

// Only queued here; it goes out with the connection's next flush or round trip.
void set_owner(Display* display, unsigned long window, unsigned long owner) {
    XSetTransientForHint(display, window, owner);
}

}  // namespace rt::x11
