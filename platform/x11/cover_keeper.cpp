// A window kept over the X screen (see cover_keeper.h).
#include "x11/cover_keeper.h"

#include "x11/cover_window.h"
#include "x11/error_trap.h"

#include <X11/Xlib.h>

namespace rt::x11 {

CoverKeeper::~CoverKeeper() {
    release();
    if (m_no_cursor) XFreeCursor(m_display, m_no_cursor);
}

void CoverKeeper::keep(unsigned long window, const Box& place) {
    release();
    m_window = window;
    m_place = place;
    m_screen = screen_box(m_display);
    make_backdrop();
}

void CoverKeeper::release() {
    if (m_backdrop) {
        ErrorTrap trap(m_display);
        XDestroyWindow(m_display, m_backdrop);
        m_backdrop = 0;
    }
    m_window = 0;
}

bool CoverKeeper::backdrop_destroyed(unsigned long window) {
    if (!m_backdrop || window != m_backdrop) return false;
    m_backdrop = 0;
    return true;
}

void CoverKeeper::make_backdrop() {
    const Box all = screen_box(m_display);
    ErrorTrap trap(m_display);
    // The pointer shows nowhere over it.
    if (!m_no_cursor) m_no_cursor = invisible_cursor(m_display);
    m_backdrop = make_black_window(m_display, all, m_no_cursor, "", StructureNotifyMask | VisibilityChangeMask);
    XMapRaised(m_display, m_backdrop);
    XRaiseWindow(m_display, m_window);
}

bool CoverKeeper::on_top() {
    const Window root_window = DefaultRootWindow(m_display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(m_display, root_window, &root, &parent, &children, &n)) return true;
    // Windows that are not mapped do not cover anything. From the top: the
    // window, then the backdrop, then anything.
    bool top = true;
    bool window_seen = false;
    for (unsigned i = n; i-- > 0;) {
        if (children[i] == m_window) {
            window_seen = true;
            continue;
        }
        if (children[i] == m_backdrop) {
            top = window_seen;
            break;
        }
        XWindowAttributes a;
        if (XGetWindowAttributes(m_display, children[i], &a) && a.map_state == IsViewable) {
            top = false;
            break;
        }
    }
    if (children) XFree(children);
    return top;
}

void CoverKeeper::restore(const std::function<void(Change)>& tell) {
    if (!m_window) return;
    const Box all = screen_box(m_display);
    const Box want = m_place;
    ErrorTrap trap(m_display);
    // The backdrop: over the whole screen, mapped; made again when another
    // program destroyed it.
    XWindowAttributes b;
    if (!m_backdrop || !XGetWindowAttributes(m_display, m_backdrop, &b)) {
        make_backdrop();
    } else {
        if (b.x != all.x || b.y != all.y || b.width != all.width || b.height != all.height)
            XMoveResizeWindow(m_display, m_backdrop, all.x, all.y, static_cast<unsigned>(all.width),
                              static_cast<unsigned>(all.height));
        if (b.map_state != IsViewable) {
            tell(Change::unmapped);
            XMapWindow(m_display, m_backdrop);
        }
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(m_display, m_window, &a)) return;
    if (a.x != want.x || a.y != want.y) {
        tell(Change::moved);
        XMoveWindow(m_display, m_window, want.x, want.y);
    }
    if (all != m_screen) {
        m_screen = all;
        tell(Change::screen);
    }
    if (a.width != want.width || a.height != want.height) {
        tell(Change::resized);
        XResizeWindow(m_display, m_window, static_cast<unsigned>(want.width), static_cast<unsigned>(want.height));
    }
    if (a.map_state != IsViewable) {
        tell(Change::unmapped);
        XMapRaised(m_display, m_window);
    } else if (!on_top()) {
        tell(Change::covered);
        XRaiseWindow(m_display, m_backdrop);
        XRaiseWindow(m_display, m_window);
    }
}

}  // namespace rt::x11
