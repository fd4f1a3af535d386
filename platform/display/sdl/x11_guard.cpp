#include "display/sdl/x11_guard.h"

#if BRIVEL_X11

#include "display/sdl/x11_keys.h"
#include "x11/connection.h"
#include "x11/cover_window.h"
#include "x11/error_trap.h"
#include "x11/grabs.h"
#include "x11/screen.h"
#include "x11/xkb_rules.h"

#include "kernel/say.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace rt {
namespace {

// How often the grabs and the window are checked when no event asked for
// it: short enough that a grab lost some way that no event shows is had
// again before a person at the desk could make use of it.
constexpr uint64_t CHECK_EVERY_MS = 250;

enum Told : unsigned {
    TOLD_UNMAPPED = 1,
    TOLD_MOVED = 2,
    TOLD_RESIZED = 4,
    TOLD_COVERED = 8,
    TOLD_SCREEN = 16,
};

}  // namespace

using x11::ErrorTrap;

std::unique_ptr<X11Guard> X11Guard::open() {
    std::unique_ptr<x11::Connection> x = x11::Connection::open("");
    if (!x) return nullptr;
    // Without this connection nothing holds the keyboard and the pointer:
    // the program ends with it, as it ends with SDL's own.
    x->end_process_when_lost();
    return std::unique_ptr<X11Guard>(new X11Guard(std::move(x)));
}

X11Guard::X11Guard(std::unique_ptr<x11::Connection> x)
    : m_x(std::move(x)), m_display(m_x->display()), m_root(DefaultRootWindow(m_display)) {
    // Keys held down repeat as presses alone, without a release between.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
}

X11Guard::~X11Guard() {
    stop();
    if (m_no_cursor) XFreeCursor(m_display, m_no_cursor);
}

Rect X11Guard::screen() const {
    const x11::Box b = x11::screen_box(m_display);
    return Rect{b.x, b.y, b.x + b.width, b.y + b.height};
}

int X11Guard::fd() const {
    return ConnectionNumber(m_display);
}

bool X11Guard::queued() {
    return XEventsQueued(m_display, QueuedAfterFlush) > 0;
}

void X11Guard::guard(unsigned long window, bool cover, const Rect& place, uint64_t now_ms) {
    if (window == m_window) return;
    stop();
    m_window = window;
    m_cover = cover;
    m_place = place;
    m_origin = Point{place.left, place.top};
    m_keys_down.reset();
    m_report.reset(now_ms);
    m_screen = screen();
    {
        ErrorTrap trap(m_display);
        XSelectInput(m_display, m_window, StructureNotifyMask | VisibilityChangeMask);
        // The screen's size, and every other window that comes or moves.
        XSelectInput(m_display, m_root, cover ? StructureNotifyMask | SubstructureNotifyMask : 0);
    }
    if (!cover) {
        ::Window child = 0;
        int x = 0, y = 0;
        ErrorTrap trap(m_display);
        if (XTranslateCoordinates(m_display, m_window, m_root, 0, 0, &x, &y, &child)) m_origin = Point{x, y};
    } else {
        make_backdrop();
    }
    check(now_ms);
}

void X11Guard::watch(unsigned long window) {
    stop();
    m_window = window;
    m_watch_only = true;
    m_gone = false;
    m_exposed = false;
    ErrorTrap trap(m_display);
    // SDL asks for no Expose on a window that it did not make: the host's
    // window comes uncovered or mapped again with its picture lost, and
    // only this connection hears of it.
    XSelectInput(m_display, m_window, StructureNotifyMask | ExposureMask);
}

std::optional<Rect> X11Guard::window_size(unsigned long window) {
    ErrorTrap trap(m_display);
    XWindowAttributes a;
    if (!window || !XGetWindowAttributes(m_display, window, &a)) return std::nullopt;
    return Rect{0, 0, a.width, a.height};
}

std::optional<Point> X11Guard::window_origin(unsigned long window) {
    ::Window child = 0;
    int x = 0, y = 0;
    ErrorTrap trap(m_display);
    if (!window || !XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child)) return std::nullopt;
    return Point{x, y};
}

XKey X11Guard::key(unsigned keycode, unsigned state, bool press, unsigned long time) {
    // As the server would have sent it to this connection: the lookup
    // goes by this connection's copy of the server's keymap.
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = m_display;
    e.xkey.window = m_root;
    e.xkey.root = m_root;
    e.xkey.time = time;
    e.xkey.state = state;
    e.xkey.keycode = keycode;
    e.xkey.same_screen = True;
    return x_key(m_display, e);
}

bool X11Guard::keys_break_grabs() {
    ErrorTrap trap(m_display);
    return x11::breaks_grabs(x11::xkb_options(m_display));
}

void X11Guard::make_backdrop() {
    const Rect all = screen();
    ErrorTrap trap(m_display);
    // The pointer shows nowhere over it.
    if (!m_no_cursor) m_no_cursor = x11::invisible_cursor(m_display);
    m_backdrop = x11::make_black_window(m_display, x11::Box{all.left, all.top, all.width(), all.height()}, m_no_cursor,
                                        "", StructureNotifyMask | VisibilityChangeMask);
    XMapRaised(m_display, m_backdrop);
    XRaiseWindow(m_display, m_window);
}

void X11Guard::stop() {
    if (m_backdrop) {
        ErrorTrap trap(m_display);
        XDestroyWindow(m_display, m_backdrop);
        m_backdrop = 0;
    }
    if (!m_window) return;
    if (m_watch_only) {
        {
            ErrorTrap trap(m_display);
            XSelectInput(m_display, m_window, NoEventMask);
        }
        m_window = 0;
        m_watch_only = false;
        return;
    }
    {
        ErrorTrap trap(m_display);
        x11::release_root(m_display);
        XSelectInput(m_display, m_window, NoEventMask);
        XSelectInput(m_display, m_root, NoEventMask);
    }
    // What arrived for the window is of no interest any more.
    XEvent e;
    while (XPending(m_display)) XNextEvent(m_display, &e);
    m_window = 0;
    m_check_due = false;
}

std::optional<uint64_t> X11Guard::check_at() const {
    if (!m_window || m_watch_only) return std::nullopt;
    return m_check_due ? m_last_check : m_last_check + CHECK_EVERY_MS;
}

void X11Guard::check(uint64_t now_ms) {
    if (!m_window || m_watch_only) return;
    m_last_check = now_ms;
    m_check_due = false;
    if (m_cover) restore_window();
    take_grabs(now_ms);
}

void X11Guard::take_grabs(uint64_t now_ms) {
    // Both taken every time: the answer is the server's word on who holds
    // them. A window that does not cover the screen keeps the pointer
    // inside it.
    x11::GrabAnswer answer;
    {
        ErrorTrap trap(m_display);
        answer = x11::grab_root(m_display, None, {}, m_cover ? None : m_window);
    }
    m_report.note(x11::grab_refusal(answer.keyboard), x11::grab_refusal(answer.pointer), now_ms);
}

bool X11Guard::on_top() {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(m_display, m_root, &root, &parent, &children, &n)) return true;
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

void X11Guard::restore_window() {
    const Rect all = screen();
    const Rect want = m_place;
    ErrorTrap trap(m_display);
    // The backdrop: over the whole screen, mapped; made again when another
    // program destroyed it.
    XWindowAttributes b;
    if (!m_backdrop || !XGetWindowAttributes(m_display, m_backdrop, &b)) {
        make_backdrop();
    } else {
        if (b.x != all.left || b.y != all.top || b.width != all.width() || b.height != all.height())
            XMoveResizeWindow(m_display, m_backdrop, all.left, all.top, static_cast<unsigned>(all.width()),
                              static_cast<unsigned>(all.height()));
        if (b.map_state != IsViewable) {
            tell(TOLD_UNMAPPED, "another program hid the saver's window; it is shown again");
            XMapWindow(m_display, m_backdrop);
        }
    }
    XWindowAttributes a;
    if (!XGetWindowAttributes(m_display, m_window, &a)) return;
    if (a.x != want.left || a.y != want.top) {
        tell(TOLD_MOVED, "another program moved the saver's window; it is back in place");
        XMoveWindow(m_display, m_window, want.left, want.top);
    }
    if (all != m_screen) {
        char line[96];
        std::snprintf(line, sizeof line, "the screen changed to %dx%d; the saver covers it whole", all.width(),
                      all.height());
        tell(TOLD_SCREEN, line);
        m_screen = all;
    }
    if (a.width != want.width() || a.height != want.height()) {
        tell(TOLD_RESIZED, "another program resized the saver's window; it covers the screen again");
    }
    if (a.width != want.width() || a.height != want.height()) {
        XResizeWindow(m_display, m_window, static_cast<unsigned>(want.width()), static_cast<unsigned>(want.height()));
    }
    if (a.map_state != IsViewable) {
        tell(TOLD_UNMAPPED, "another program hid the saver's window; it is shown again");
        XMapRaised(m_display, m_window);
    } else if (!on_top()) {
        tell(TOLD_COVERED, "another window came over the saver's window; the saver's is on top again");
        XRaiseWindow(m_display, m_backdrop);
        XRaiseWindow(m_display, m_window);
    }
}

void X11Guard::tell(int what, const char* text) {
    if (m_told & static_cast<unsigned>(what)) return;
    m_told |= static_cast<unsigned>(what);
    say(text);
}

Point X11Guard::relative(int root_x, int root_y) {
    return Point{root_x - m_origin.x, root_y - m_origin.y};
}

void X11Guard::dispatch(std::vector<InputEvent>& input, uint64_t now_ms) {
    while (XPending(m_display)) {
        XEvent e;
        XNextEvent(m_display, &e);
        if (!m_window) continue;
        if (m_watch_only) {
            if (e.type == DestroyNotify && e.xdestroywindow.window == m_window) m_gone = true;
            if ((e.type == Expose && e.xexpose.window == m_window) || (e.type == MapNotify && e.xmap.window == m_window))
                m_exposed = true;
            continue;
        }
        switch (e.type) {
            case KeyPress:
            case KeyRelease:
            case ButtonPress:
            case ButtonRelease:
            case MotionNotify:
                input_event(e, input);
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&e.xmapping);
                break;
            case ConfigureNotify:
                if (e.xconfigure.window == m_root) {
                    m_check_due = true;
                } else if (e.xconfigure.window == m_window && !m_cover) {
                    // The window moved on the desktop: positions follow it.
                    ::Window child = 0;
                    int x = 0, y = 0;
                    ErrorTrap trap(m_display);
                    if (XTranslateCoordinates(m_display, m_window, m_root, 0, 0, &x, &y, &child))
                        m_origin = Point{x, y};
                } else {
                    // Something moved, was resized or restacked: the window
                    // itself, or one that may now be over it.
                    m_check_due = true;
                }
                break;
            case UnmapNotify:
            case MapNotify:
            case VisibilityNotify:
            case CirculateNotify:
            case ReparentNotify:
                m_check_due = true;
                break;
            case DestroyNotify:
                if (e.xdestroywindow.window == m_window) m_window = 0;
                if (e.xdestroywindow.window == m_backdrop && m_backdrop) {
                    m_backdrop = 0;
                    m_check_due = true;
                }
                break;
            default:
                break;
        }
    }
    if (m_check_due && m_window) check(now_ms);
}

void X11Guard::input_event(XEvent& e, std::vector<InputEvent>& input) {
    InputEvent in;
    switch (e.type) {
        case KeyPress:
        case KeyRelease: {
            const unsigned code = e.xkey.keycode & 0xFF;
            const bool press = e.type == KeyPress;
            const bool repeat = press && m_keys_down.test(code);
            m_keys_down.set(code, press);
            add_key_input(x_key(m_display, e), press, repeat, input);
            return;
        }
        case ButtonPress:
        case ButtonRelease: {
            const std::optional<MouseButton> button = x_button(e.xbutton.button);
            if (!button) return;
            in.kind = e.type == ButtonPress ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
            in.button = *button;
            const Point p = relative(e.xbutton.x_root, e.xbutton.y_root);
            in.x = p.x;
            in.y = p.y;
            input.push_back(in);
            return;
        }
        case MotionNotify: {
            // Only where the pointer is now counts: a run of movements is one.
            while (XEventsQueued(m_display, QueuedAlready) > 0) {
                XEvent next;
                XPeekEvent(m_display, &next);
                if (next.type != MotionNotify) break;
                XNextEvent(m_display, &e);
            }
            in.kind = InputEvent::Kind::mouse_move;
            const Point p = relative(e.xmotion.x_root, e.xmotion.y_root);
            in.x = p.x;
            in.y = p.y;
            input.push_back(in);
            return;
        }
        default:
            return;
    }
}

}  // namespace rt

#else

// Without X11 there is no connection to guard with, and no guard is made.
namespace rt::x11 {
class Connection {};
}  // namespace rt::x11

namespace rt {
std::unique_ptr<X11Guard> X11Guard::open() {
    return nullptr;
}
X11Guard::~X11Guard() = default;
Rect X11Guard::screen() const {
    return {};
}
void X11Guard::guard(unsigned long, bool, const Rect&, uint64_t) {}
void X11Guard::stop() {}
void X11Guard::watch(unsigned long) {}
std::optional<Rect> X11Guard::window_size(unsigned long) {
    return std::nullopt;
}
std::optional<Point> X11Guard::window_origin(unsigned long) {
    return std::nullopt;
}
XKey X11Guard::key(unsigned, unsigned, bool, unsigned long) {
    return {};
}
bool X11Guard::keys_break_grabs() {
    return false;
}
int X11Guard::fd() const {
    return -1;
}
bool X11Guard::queued() {
    return false;
}
void X11Guard::dispatch(std::vector<InputEvent>&, uint64_t) {}
std::optional<uint64_t> X11Guard::check_at() const {
    return std::nullopt;
}
void X11Guard::check(uint64_t) {}
}  // namespace rt

#endif
