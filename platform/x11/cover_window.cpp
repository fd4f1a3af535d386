// Black covering windows (see cover_window.h).
#include "x11/cover_window.h"

#include <X11/Xlib.h>

namespace rt::x11 {

unsigned long invisible_cursor(Display* display) {
    const char nothing = 0;
    const Window root = DefaultRootWindow(display);
    // The one clear bit serves as both shape and mask, and a clear mask bit draws nothing.
    const Pixmap blank = XCreateBitmapFromData(display, root, &nothing, 1, 1);
    XColor black{};
    const Cursor cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    // The server lets the pixmap go once the cursor no longer needs it, so it can be freed at
    // once.
    XFreePixmap(display, blank);
    return cursor;
}

unsigned long make_black_window(Display* display, const Box& box, unsigned long cursor, const std::string& name,
                                long event_mask, unsigned long parent) {
    XSetWindowAttributes a{};
    // Override-redirect keeps the desktop's window manager from placing or framing the window.
    a.override_redirect = True;
    a.background_pixel = BlackPixel(display, DefaultScreen(display));
    a.cursor = cursor;
    a.event_mask = event_mask;
    unsigned long mask = CWOverrideRedirect | CWBackPixel | CWEventMask;
    // Without this bit the window shows its parent's cursor.
    if (cursor) mask |= CWCursor;
    const Window window = XCreateWindow(display, parent ? parent : DefaultRootWindow(display), box.x, box.y,
                                        static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), 0,
                                        CopyFromParent, InputOutput, CopyFromParent, mask, &a);
    if (!name.empty()) XStoreName(display, window, name.c_str());
    // The window is not mapped yet; it appears only after the caller maps it.
    return window;
}

}  // namespace rt::x11
