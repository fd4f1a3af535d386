// The cover (see cover.h).
#include "desktop/cover.h"

#include <X11/Xlib.h>

namespace rt::desktop {

namespace {

// A pointer shape with no pixels, so that no arrow shows over the cover.
Cursor empty_cursor(Display* display, Window root) {
    static const char bits[1] = {0};
    const Pixmap pixmap = XCreateBitmapFromData(display, root, bits, 1, 1);
    XColor black{};
    // The bitmap is both shape and mask. Its one bit is 0 in the mask, so no pixel is drawn and
    // the colour passed twice has no effect.
    const Cursor cursor = XCreatePixmapCursor(display, pixmap, pixmap, &black, &black, 0, 0);
    // The cursor no longer needs the pixmap once it is made; the cursor itself stays with the
    // caller, and ~Cover frees it.
    XFreePixmap(display, pixmap);
    return cursor;
}

}  // namespace

Cover::Cover(Display* display) : m_display(display) {
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    m_cursor = empty_cursor(display, root);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.cursor = m_cursor;
    m_window = XCreateWindow(display, root, 0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen), 0,
                             CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor,
                             &attributes);
    XStoreName(display, m_window, "brivel-desktop cover");
    // The root's size changes arrive as its own ConfigureNotify.
    XSelectInput(display, root, StructureNotifyMask);
}

// Sends requests on the display but does not close it, so the connection must still be open when a
// Cover is destroyed.
Cover::~Cover() {
    release();
    XDestroyWindow(m_display, m_window);
    XFreeCursor(m_display, m_cursor);
    XFlush(m_display);
}

void Cover::show() {
    XMapRaised(m_display, m_window);
    // Mapped on the server before the saver is started, so that the saver
    // maps over it.
    XSync(m_display, False);
    m_shown = true;
}

void Cover::raise() {
    // Raising an unmapped window would show nothing, so a hidden cover is mapped instead.
    if (!m_shown) return show();
    XRaiseWindow(m_display, m_window);
    XFlush(m_display);
}

void Cover::hide() {
    // The grabs go before the window, so that the keyboard and the pointer are not still held once
    // the desktop shows again.
    release();
    XUnmapWindow(m_display, m_window);
    XFlush(m_display);
    m_shown = false;
}

// Tries only for what is not held yet, so it can be called again until it returns true. If the
// keyboard is granted and the pointer is refused, it returns false with the keyboard still held,
// and the next call asks for the pointer alone; release() gives up a half-taken pair.
bool Cover::grab() {
    const Window root = DefaultRootWindow(m_display);
    if (!m_keyboard)
        m_keyboard = XGrabKeyboard(m_display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    if (!m_pointer)
        m_pointer = XGrabPointer(m_display, root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                 GrabModeAsync, GrabModeAsync, None, m_cursor, CurrentTime) == GrabSuccess;
    return grabbed();
}

void Cover::release() {
    if (m_keyboard) XUngrabKeyboard(m_display, CurrentTime);
    if (m_pointer) XUngrabPointer(m_display, CurrentTime);
    if (m_keyboard || m_pointer) XFlush(m_display);
    m_keyboard = m_pointer = false;
}

void Cover::handle(const XEvent& event) {
    if (event.type != ConfigureNotify || event.xconfigure.window != DefaultRootWindow(m_display)) return;
    XMoveResizeWindow(m_display, m_window, 0, 0, event.xconfigure.width, event.xconfigure.height);
}

}  // namespace rt::desktop
