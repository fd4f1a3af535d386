// Windows that one program hands another by id: an X window's id as text
// and back, whether an id names a window of the server, its size and where
// it lies on the screen, a black child
// window over part of a window for another program to draw in, and the
// owner of a window (WM_TRANSIENT_FOR), which may be another program's.
// On the connection the caller gives (the SDL display's is SDL's own).
#pragma once

#include "x11/screen.h"

#include <optional>
#include <string>
#include <string_view>

struct _XDisplay;

namespace rt::x11 {

// The window an id names as the environment gives it, in hex ("0x1c00007")
// or decimal; none for anything else, and for 0.
std::optional<unsigned long> parse_window_id(std::string_view text);
// An id as another program is handed it: "0x1c00007".
std::string window_id_text(unsigned long window);

// Whether `window` is a window of the server, asked in an error trap: the
// error of one that is not would end the program.
bool window_exists(_XDisplay* display, unsigned long window);

// The size of `window` (at 0, 0), if it is a window of the server.
std::optional<Box> window_size(_XDisplay* display, unsigned long window);
// Where the corner of `window` lies on the root window.
struct Corner {
    int x = 0;
    int y = 0;
};
std::optional<Corner> root_position(_XDisplay* display, unsigned long window);

// A black window at `area` of `parent` (in its coordinates), mapped, that
// takes no input of its own (the input stays its parent's program's); 0
// when it cannot be made.
unsigned long make_host_window(_XDisplay* display, unsigned long parent, const Box& area);
void destroy_window(_XDisplay* display, unsigned long window);

// Makes `window` belong to `owner` (a dialog of it), as a window manager
// reads it.
void set_owner(_XDisplay* display, unsigned long window, unsigned long owner);

}  // namespace rt::x11
