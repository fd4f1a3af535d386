// One cover of the lock (see lock_cover.h).
#include "desktop/lock_cover.h"

#include "x11/cover_window.h"
#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rt::desktop {
namespace {

constexpr const char* COVER_NAME = "brivel-desktop cover";
constexpr const char* SAVER_NAME = "brivel-desktop saver";
constexpr long COVER_EVENTS = StructureNotifyMask | ExposureMask;

}  // namespace

std::unique_ptr<LockCover> LockCover::open(const std::string& display, unsigned long above, CoverHooks& hooks) {
    std::unique_ptr<x11::Connection> connection = x11::Connection::open(display);
    if (!connection) return nullptr;
    std::unique_ptr<LockCover> cover(new LockCover(std::move(connection), hooks));
    cover->make_cover(above);
    if (cover->lost()) return nullptr;
    return cover;
}

LockCover::LockCover(std::unique_ptr<x11::Connection> connection, CoverHooks& hooks)
    : m_connection(std::move(connection)), m_hooks(hooks) {
    Display* d = display();
    m_root = DefaultRootWindow(d);
    m_cursor = x11::invisible_cursor(d);
    m_gc = XCreateGC(d, m_root, 0, nullptr);
    XSetForeground(d, m_gc, WhitePixel(d, DefaultScreen(d)));
    // Every window that comes, goes or moves on the root, the screen's
    // size, and the crossing and focus events of a grab that ends.
    XSelectInput(d, m_root,
                 SubstructureNotifyMask | StructureNotifyMask | FocusChangeMask | EnterWindowMask | LeaveWindowMask);
}

LockCover::~LockCover() {
    if (!lost()) {
        x11::ErrorTrap trap(display());
        release();
        if (m_window) XDestroyWindow(display(), m_window);
        XFreeCursor(display(), m_cursor);
        XFreeGC(display(), m_gc);
    }
}

void LockCover::make_cover(unsigned long above) {
    Display* d = display();
    x11::ErrorTrap trap(d);
    m_screen = x11::screen_box(d);
    m_window = x11::make_black_window(d, m_screen, m_cursor, COVER_NAME, COVER_EVENTS);
    if (above)
        place_beneath(above);
    else
        XRaiseWindow(d, m_window);
    XMapWindow(d, m_window);
    XSync(d, False);
}

void LockCover::place_beneath(unsigned long above) {
    Display* d = display();
    x11::ErrorTrap trap(d);
    XWindowChanges below{};
    below.sibling = above;
    below.stack_mode = Below;
    XConfigureWindow(d, m_window, CWSibling | CWStackMode, &below);
    // The other cover may have gone meanwhile, or lie elsewhere than on
    // the root: then on top.
    if (trap.errors()) XRaiseWindow(d, m_window);
}

bool LockCover::queued() const {
    return !lost() && XQLength(display()) > 0;
}

void LockCover::raise() {
    XRaiseWindow(display(), m_window);
    XSync(display(), False);
}

bool LockCover::dispatch() {
    bool restack = false;
    while (m_connection->pending() > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        handle(event, restack);
    }
    return restack;
}

void LockCover::handle(XEvent& event, bool& restack) {
    Display* d = display();
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            if (m_hooks.input) m_hooks.input(event);
            return;
        case Expose:
            if (event.xexpose.count == 0) draw_line();
            return;
        case EnterNotify:
        case LeaveNotify:
            if (event.xcrossing.mode == NotifyUngrab) m_ungrab_seen = true;
            return;
        case FocusIn:
        case FocusOut:
            if (event.xfocus.mode == NotifyUngrab) m_ungrab_seen = true;
            return;
        default:
            break;
    }
    const Window about = event.xany.window;
    const bool own = event.xany.window == m_window || event.xany.window == m_saver_window;
    // Another window went from the root: one that lay over the cover may
    // have been the rival the lock gave way to.
    if ((event.type == UnmapNotify || event.type == DestroyNotify || event.type == ReparentNotify) && about == m_root) {
        restack = true;
        return;
    }
    // The root's events about the cover come again as the cover's own.
    if (event.type != ConfigureNotify && event.type != MapNotify && event.type != CirculateNotify && !own) return;
    switch (event.type) {
        case UnmapNotify:
            if (event.xunmap.window == m_window) {
                // In its place among the root's children, which an
                // unmapped window keeps: the lock raises it if need be.
                XMapWindow(d, m_window);
                m_hooks.repaired(cover_kind::UNMAPPED, "another program unmapped the watcher's cover; it is mapped again");
                restack = true;
            } else if (event.xunmap.window == m_saver_window) {
                XMapWindow(d, m_saver_window);
                m_hooks.repaired(cover_kind::SAVER_WINDOW,
                                 "another program unmapped the saver's window; it is mapped again");
            }
            break;
        case ReparentNotify:
            if (event.xreparent.window == m_window && event.xreparent.parent != m_root) {
                x11::ErrorTrap trap(d);
                XReparentWindow(d, m_window, m_root, m_screen.x, m_screen.y);
                // Put back on top of the root's children: beneath the
                // other cover instead.
                if (const unsigned long other = m_hooks.other ? m_hooks.other(*this) : 0) place_beneath(other);
                XMapWindow(d, m_window);
                m_hooks.repaired(cover_kind::REPARENTED,
                                 "another program took the watcher's cover from the root window; it is put back");
                restack = true;
                // Gone with the window it was put in: made again at the
                // DestroyNotify that is on its way.
                (void)trap.errors();
            }
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == m_window) {
                if (m_saver_window) {
                    m_saver_window = 0;
                    m_saver_window_lost = true;
                }
                make_cover(m_hooks.other ? m_hooks.other(*this) : 0);
                m_hooks.repaired(cover_kind::DESTROYED, "another program destroyed the watcher's cover; it is made again");
                restack = true;
            } else if (event.xdestroywindow.window == m_saver_window) {
                m_saver_window = 0;
                m_saver_window_lost = true;
            }
            break;
        case ConfigureNotify:
            if (about == m_root && event.xconfigure.window == m_root) {
                // The screen changed size: the cover follows it.
                m_screen = x11::Box{0, 0, event.xconfigure.width, event.xconfigure.height};
                x11::ErrorTrap trap(d);
                XMoveResizeWindow(d, m_window, 0, 0, static_cast<unsigned>(m_screen.width),
                                  static_cast<unsigned>(m_screen.height));
                if (m_saver_window) {
                    m_saver_box = x11::primary_monitor(d);
                    XMoveResizeWindow(d, m_saver_window, m_saver_box.x, m_saver_box.y,
                                      static_cast<unsigned>(m_saver_box.width),
                                      static_cast<unsigned>(m_saver_box.height));
                }
            } else if (event.xconfigure.window == m_window &&
                       (event.xconfigure.x != m_screen.x || event.xconfigure.y != m_screen.y ||
                        event.xconfigure.width != m_screen.width || event.xconfigure.height != m_screen.height)) {
                x11::ErrorTrap trap(d);
                XMoveResizeWindow(d, m_window, m_screen.x, m_screen.y, static_cast<unsigned>(m_screen.width),
                                  static_cast<unsigned>(m_screen.height));
            }
            restack = true;
            break;
        case MapNotify:
        case CirculateNotify:
            restack = true;
            break;
        default:
            break;
    }
}

bool LockCover::grab() {
    x11::ErrorTrap trap(display());
    m_grabs = x11::grab_root(display(), m_cursor, m_grabs);
    return m_grabs.both();
}

void LockCover::release() {
    if (m_grabs.keyboard == GrabSuccess || m_grabs.pointer == GrabSuccess) x11::release_root(display());
    m_grabs = {};
}

unsigned long LockCover::make_saver_window() {
    drop_saver_window();
    Display* d = display();
    x11::ErrorTrap trap(d);
    m_saver_box = x11::primary_monitor(d);
    const x11::Box place{m_saver_box.x - m_screen.x, m_saver_box.y - m_screen.y, m_saver_box.width, m_saver_box.height};
    m_saver_window = x11::make_black_window(d, place, 0, SAVER_NAME, StructureNotifyMask | ExposureMask, m_window);
    {
        // A window that another program maps over the lock hides the
        // saver's for a moment, until the cover is raised again; the server
        // that keeps what the saver drew shows it again at once, where the
        // saver would otherwise have to draw it anew.
        XSetWindowAttributes keep{};
        keep.backing_store = Always;
        XChangeWindowAttributes(d, m_saver_window, CWBackingStore, &keep);
    }
    XMapWindow(d, m_saver_window);
    XSync(d, False);
    m_saver_window_lost = false;
    draw_line();
    return m_saver_window;
}

void LockCover::drop_saver_window() {
    if (!m_saver_window) return;
    x11::ErrorTrap trap(display());
    XDestroyWindow(display(), m_saver_window);
    m_saver_window = 0;
}

bool LockCover::take_saver_window_lost() {
    const bool lost = m_saver_window_lost;
    m_saver_window_lost = false;
    return lost;
}

void LockCover::set_line(const std::string& line) {
    if (line == m_line) return;
    m_line = line;
    x11::ErrorTrap trap(display());
    XClearWindow(display(), m_window);
    // The line goes when the saver says it showed its first picture,
    // which lies over the line: clearing the window then would wipe the
    // picture, and nothing tells the saver to draw it again.
    if (m_saver_window && !m_line.empty()) XClearWindow(display(), m_saver_window);
    draw_line();
}

void LockCover::draw_line() {
    if (m_line.empty()) return;
    Display* d = display();
    x11::ErrorTrap trap(d);
    XFontStruct* font = XQueryFont(d, XGContextFromGC(m_gc));
    const int width = font ? XTextWidth(font, m_line.data(), static_cast<int>(m_line.size())) : 0;
    const int ascent = font ? font->ascent : 0;
    if (font) XFreeFontInfo(nullptr, font, 0);
    const x11::Box monitor = m_saver_window ? m_saver_box : x11::primary_monitor(d);
    const int x = monitor.width / 2 - width / 2, y = monitor.height / 2 + ascent / 2;
    XDrawString(d, m_window, m_gc, monitor.x - m_screen.x + x, monitor.y - m_screen.y + y, m_line.data(),
                static_cast<int>(m_line.size()));
    if (m_saver_window)
        XDrawString(d, m_saver_window, m_gc, x, y, m_line.data(), static_cast<int>(m_line.size()));
    XFlush(d);
}

}  // namespace rt::desktop
