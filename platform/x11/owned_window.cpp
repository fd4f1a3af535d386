// Another program's window that one of ours owns (see owned_window.h).
#include "x11/owned_window.h"

#include "x11/error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace rt::x11 {

namespace {

// The windows of the root property `name` (a list of 32-bit window ids).
std::vector<Window> window_list(Display* display, const char* name) {
    std::vector<Window> windows;
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1 << 16, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items back as longs.
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    if (data) XFree(data);
    return windows;
}

// The top-level windows of programs: the window manager's clients, which a
// reparenting one keeps inside frames of its own, or the root's children.
std::vector<Window> client_windows(Display* display) {
    std::vector<Window> windows = window_list(display, "_NET_CLIENT_LIST");
    if (!windows.empty()) return windows;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) && children)
        windows.assign(children, children + count);
    if (children) XFree(children);
    return windows;
}

bool window_manager_runs(Display* display) {
    return !window_list(display, "_NET_SUPPORTING_WM_CHECK").empty();
}

}  // namespace

std::optional<unsigned long> owned_window(Display* display, unsigned long owner) {
    // A window may go while it is looked at.
    ErrorTrap trap(display);
    for (const Window w : client_windows(display)) {
        Window transient_for = 0;
        XWindowAttributes attributes;
        if (w == owner || !XGetTransientForHint(display, w, &transient_for) || transient_for != owner) continue;
        if (XGetWindowAttributes(display, w, &attributes) && attributes.map_state == IsViewable) return w;
    }
    return std::nullopt;
}

void activate_window(Display* display, unsigned long window) {
    ErrorTrap trap(display);
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    if (window_manager_runs(display)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = active;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;  // the user asked for it (a click on the owner)
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XFlush(display);
}

}  // namespace rt::x11
