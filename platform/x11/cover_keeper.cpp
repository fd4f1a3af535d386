// A window kept over the X screen (see cover_keeper.h).
#include "x11/cover_keeper.h"

#include "x11/cover_window.h"
#include "x11/error_trap.h"

#include <X11/Xlib.h>

#include <array>

namespace rt::x11 {

// The cursor outlives each backdrop and is freed only here. The display is borrowed and must still
// be open at this point.
CoverKeeper::~CoverKeeper() {
    release();
    if (m_no_cursor) XFreeCursor(m_display, m_no_cursor);
}

// Releasing first also ends any rivalry, so the new backdrop takes the raised path in
// make_backdrop(). Recording the screen now keeps the next restore() from reporting a change of
// size that never happened.
void CoverKeeper::keep(unsigned long window, const Box& place) {
    release();
    m_window = window;
    m_place = place;
    m_screen = screen_box(m_display);
    make_backdrop();
}

// The window itself is neither unmapped nor destroyed, only forgotten, and restore() does nothing
// while it is 0. The trap is there because another program may already have destroyed the
// backdrop.
void CoverKeeper::release() {
    if (m_backdrop) {
        ErrorTrap trap(m_display);
        XDestroyWindow(m_display, m_backdrop);
        m_backdrop = 0;
    }
    m_window = 0;
    m_rivalry.end();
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
    if (m_rivalry.yielding()) {
        // Beneath the window, under the rival it gives way to.
        put_backdrop_beneath();
        // Plain mapping keeps the stacking place just given; XMapRaised would lift the backdrop
        // over the rival.
        XMapWindow(m_display, m_backdrop);
        return;
    }
    // The window is raised last, or the backdrop would cover it.
    XMapRaised(m_display, m_backdrop);
    XRaiseWindow(m_display, m_window);
}

void CoverKeeper::restack(const std::function<void(Change)>& tell) {
    const std::array<unsigned long, 2> own{m_window, m_backdrop};
    const Stacking s = stacking(m_display, own, m_rivalry.rival());
    if (m_rivalry.yielding()) {
        // From here the code falls through to the ordinary checks below, so the window is raised
        // in this same call if it is not yet in place.
        if (!s.rival_over) {
            // The rival went: on top again, and a fight counted anew.
            m_rivalry.end();
        } else {
            if (!s.in_order) put_backdrop_beneath();
            return;
        }
    }
    if (s.in_place) return;
    // A false answer from raise_over() means giving way: nothing is raised, and the label is
    // stored before the callback so that it can read rival_label().
    if (s.over && !m_rivalry.raise_over(s.over, Rivalry::Clock::now())) {
        m_rival_label = window_label(m_display, s.over);
        tell(Change::gave_way);
        if (!s.in_order) put_backdrop_beneath();
        return;
    }
    tell(Change::covered);
    XRaiseWindow(m_display, m_backdrop);
    XRaiseWindow(m_display, m_window);
}

// The sibling makes Below mean directly beneath m_window; without it the backdrop would sink under
// every other window.
void CoverKeeper::put_backdrop_beneath() {
    XWindowChanges below{};
    below.sibling = m_window;
    below.stack_mode = Below;
    XConfigureWindow(m_display, m_backdrop, CWSibling | CWStackMode, &below);
}

// The backdrop is put right first, then the window's place, size, mapping and stacking. If the
// window no longer exists, its attributes cannot be read and the rest is skipped.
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
    // When the screen grows from 1920x1080 to 3840x1080, the backdrop has been resized above
    // without a word; the change is told once here, with screen() already the new size.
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
        // Beneath the rival it gives way to, where it lay.
        if (m_rivalry.yielding())
            XMapWindow(m_display, m_window);
        else
            XMapRaised(m_display, m_window);
    } else {
        // Stacking is checked only for a window that was already viewable; one just mapped has
        // been given its place by the mapping.
        restack(tell);
    }
}

}  // namespace rt::x11
