#include "display/sdl/x11_guard.h"

#include "display/sdl/x11_keys.h"
#include "x11/connection.h"
#include "x11/cover_keeper.h"
#include "x11/error_trap.h"
#include "x11/foreign_window.h"
#include "x11/key_symbols.h"
#include "x11/grabs.h"
#include "x11/screen.h"
#include "x11/xkb_rules.h"

#include "kernel/say.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace rt {
namespace {

// The runtime's key of an X key event of this connection's.
XKey key_of(::Display* display, XEvent& e) {
    const x11::KeySymbols s = x11::key_symbols(display, e);
    return x_key(s.first, s.second, s.selected, s.text, KeyModifiers{.shift = s.shift, .ctrl = s.control, .alt = s.alt},
                 e.type == KeyPress);
}

// How often the grabs and the window are checked when no event asked for
// it: short enough that a grab lost some way that no event shows is had
// again before a person at the desk could make use of it.
constexpr uint64_t CHECK_EVERY_MS = 250;

Point point_of(const std::optional<x11::Corner>& c) {
    return c ? Point{c->x, c->y} : Point{};
}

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
    : m_x(std::move(x)),
      m_display(m_x->display()),
      m_root(DefaultRootWindow(m_display)),
      m_cover_keeper(std::make_unique<x11::CoverKeeper>(m_display)) {
    // Keys held down repeat as presses alone, without a release between.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
}

X11Guard::~X11Guard() {
    stop();
    m_cover_keeper.reset();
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
    m_origin = Point{place.left, place.top};
    m_keys_down.clear();
    m_report.reset(now_ms);
    {
        ErrorTrap trap(m_display);
        XSelectInput(m_display, m_window, StructureNotifyMask | VisibilityChangeMask);
        // The screen's size, and every other window that comes or moves.
        XSelectInput(m_display, m_root, cover ? StructureNotifyMask | SubstructureNotifyMask : 0);
    }
    if (!cover) {
        if (const std::optional<x11::Corner> c = x11::root_position(m_display, m_window)) m_origin = point_of(c);
    } else {
        m_cover_keeper->keep(m_window, x11::Box{place.left, place.top, place.width(), place.height()});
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
    const std::optional<x11::Box> b = x11::window_size(m_display, window);
    if (!b) return std::nullopt;
    return Rect{0, 0, b->width, b->height};
}

std::optional<Point> X11Guard::window_origin(unsigned long window) {
    const std::optional<x11::Corner> c = x11::root_position(m_display, window);
    if (!c) return std::nullopt;
    return point_of(c);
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
    return key_of(m_display, e);
}

bool X11Guard::keys_break_grabs() {
    ErrorTrap trap(m_display);
    return x11::breaks_grabs(x11::xkb_options(m_display));
}

void X11Guard::stop() {
    m_cover_keeper->release();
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

void X11Guard::restore_window() {
    m_cover_keeper->restore([this](x11::CoverKeeper::Change change) {
        using Change = x11::CoverKeeper::Change;
        std::string text;
        switch (change) {
            case Change::unmapped:
                text = "another program hid the saver's window; it is shown again";
                break;
            case Change::moved:
                text = "another program moved the saver's window; it is back in place";
                break;
            case Change::resized:
                text = "another program resized the saver's window; it covers the screen again";
                break;
            case Change::covered:
                text = "another window came over the saver's window; the saver's is on top again";
                break;
            case Change::screen: {
                const x11::Box& all = m_cover_keeper->screen();
                text = "the screen changed to " + std::to_string(all.width) + "x" + std::to_string(all.height) +
                       "; the saver covers it whole";
                break;
            }
        }
        tell(static_cast<unsigned>(change), text);
    });
}

void X11Guard::tell(unsigned kind, const std::string& text) {
    const unsigned bit = 1u << kind;
    if (m_told & bit) return;
    m_told |= bit;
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
            if ((e.type == Expose && e.xexpose.window == m_window) ||
                (e.type == MapNotify && e.xmap.window == m_window))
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
                    if (const std::optional<x11::Corner> c = x11::root_position(m_display, m_window))
                        m_origin = point_of(c);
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
                if (m_cover_keeper->backdrop_destroyed(e.xdestroywindow.window)) m_check_due = true;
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
            const bool press = e.type == KeyPress;
            const bool repeat = m_keys_down.note(e.xkey.keycode, press);
            add_key_input(key_of(m_display, e), press, repeat, input);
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
