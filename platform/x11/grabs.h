// The keyboard and the pointer grabbed on the root window, which nothing
// can unmap, so the server never drops the grabs for a window that went.
// Events then come to this connection alone, reported relative to the
// root.
#pragma once

struct _XDisplay;

namespace rt::x11 {

// The server's answers (GrabSuccess, AlreadyGrabbed, GrabFrozen, ...).
struct GrabAnswer {
    int keyboard = -1;
    int pointer = -1;
    bool both() const;
};

// Takes whichever of the two `held` does not have yet, with `cursor` as
// the pointer's shape (0: the windows'), the pointer kept inside
// `confine_to` (0: anywhere); the pointer's events are buttons and motion.
// Taking a grab that the connection holds already only confirms it.
GrabAnswer grab_root(_XDisplay* display, unsigned long cursor, const GrabAnswer& held = {},
                     unsigned long confine_to = 0);
void release_root(_XDisplay* display);
// Why the server refused a grab, in words; null for a grab granted.
const char* grab_refusal(int answer);

}  // namespace rt::x11
