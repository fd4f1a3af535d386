// Where the SDL display meets X11 itself: the X window behind an SDL window
// (on SDL's own connection) and what the display's sessions do with one
// through brivel_x11, the one place of the SDL display's own code that asks
// whether there is X11 at all. Without it (another window system, a build
// without X11) no SDL window has an X window, and everything here answers
// that there is none or does nothing.
#pragma once

#include "display/display.h"
#include "display/ui_scale.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

struct _XDisplay;

namespace rt {

// An SDL window's X window, on SDL's connection.
struct X11Window {
    _XDisplay* display = nullptr;
    unsigned long window = 0;
};
std::optional<X11Window> x11_window_of(SDL_Window* window);
// SDL's connection's file descriptor, to wait on together with others.
int x11_fd(const X11Window& window);
// From now on the X errors about the window, another program's, on SDL's
// connection are dropped: its owner may destroy it while SDL draws.
void x11_forgive_errors_on(const X11Window& window);

// The id of an X window as another program is handed it ("0x1c00007").
std::string x11_window_id(unsigned long window);
// The window that an id of the environment names (hex or decimal).
std::optional<unsigned long> x11_parse_window_id(std::string_view text);
// A black window over `area` of `parent`, for another program to draw in;
// 0 when none was made. Destroyed with x11_destroy_window.
unsigned long x11_make_host_window(const X11Window& parent, const Rect& area);
void x11_destroy_window(const X11Window& parent, unsigned long window);
// Makes `window` a dialog of `owner`, another program's window; false
// when `owner` is no window of the X server.
bool x11_set_owner(const X11Window& window, unsigned long owner);
// Gives the activation to another program's window that `owner` owns (a
// dialog of it); false when there is none.
bool x11_activate_owned(const X11Window& owner);
// What the X server says of the primary monitor's density (Xft.dpi, and
// the monitor's size in pixels and millimetres), asked on a connection of
// its own; nothing where there is no X server.
DensitySources x11_density();
// Where another program's window begins on the screen, asked on a
// connection of its own (the program may have no window yet); nothing when
// it is no window of the display.
std::optional<Point> x11_window_origin(unsigned long window);

}  // namespace rt
