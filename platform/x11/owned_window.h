// Another program's window that one of ours owns: a dialog that program
// shows with our window as its owner (WM_TRANSIENT_FOR), found among the
// window manager's clients (or, without one, the root's children), and
// given the activation. On the connection the caller gives.
#pragma once

#include <optional>

struct _XDisplay;

namespace rt::x11 {

// A viewable window, other than `owner`, whose owner is `owner`; none when
// there is none.
std::optional<unsigned long> owned_window(_XDisplay* display, unsigned long owner);

// Asks the window manager to activate `window` (_NET_ACTIVE_WINDOW, as a
// request of the user's); with no window manager running, raises it and
// gives it the focus itself.
void activate_window(_XDisplay* display, unsigned long window);

}  // namespace rt::x11
