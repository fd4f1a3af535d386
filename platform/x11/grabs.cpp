// The grabs on the root window (see grabs.h).
#include "x11/grabs.h"

#include <X11/Xlib.h>

namespace rt::x11 {

bool GrabAnswer::both() const {
    // The -1 that a new GrabAnswer starts with is no answer of the server's, so a half never asked
    // for counts as not held.
    return keyboard == GrabSuccess && pointer == GrabSuccess;
}

GrabAnswer grab_root(Display* display, unsigned long cursor, const GrabAnswer& held, unsigned long confine_to) {
    const Window root = DefaultRootWindow(display);
    // Starting from `held` lets a caller retry only what was refused: with the keyboard at
    // GrabSuccess and the pointer at AlreadyGrabbed, only the pointer is asked for again.
    GrabAnswer answer = held;
    if (answer.keyboard != GrabSuccess)
        answer.keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // `cursor` and `confine_to` take effect only here, so a call with the pointer already held
    // changes neither.
    if (answer.pointer != GrabSuccess)
        answer.pointer = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                      GrabModeAsync, GrabModeAsync, confine_to, cursor, CurrentTime);
    return answer;
}

void release_root(Display* display) {
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    // Ungrab requests have no reply and would otherwise wait in Xlib's output buffer, leaving the
    // grabs in force.
    XFlush(display);
}

const char* grab_refusal(int answer) {
    switch (answer) {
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

}  // namespace rt::x11
