// The guard's connection, grabs and covering window (see guard.h).
#include "x11/guard.h"
#include "x11/screen.h"

#include "x11/connection.h"
#include "x11/error_trap.h"
#include "x11/grabs.h"
#include "x11/xkb_rules.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rt::x11 {
namespace {

// How often the grabs are asked for again while the server refuses one:
// soon enough that a grab let go of by another program is had before a
// person at the desk could make use of it.
constexpr uint64_t RETRY_EVERY_MS = 250;

// While both grabs are held, the server tells of everything that can undo
// the guard's work: no other program can take a grab that this connection
// holds, and one that the server ends (an XKB action, a switch of the
// console) shows as a focus or crossing event on the root with a grab's
// mode; every change of the covering window, of the backdrop, of what lies
// over them or of the screen's size is a structure event on them or on
// the root. Those events are what the check waits for. The server is
// silent only about a grab that it ends while the focus is on the root
// itself, or the pointer over no child of the root: for that, one grab is
// taken again every so often, in turn, each a single round trip, so that
// an idle guard costs the server next to nothing.
constexpr uint64_t CONFIRM_EVERY_MS = 2000;

// The root's events that tell of a grab taken or ended.
constexpr long GRAB_EVENTS = FocusChangeMask | EnterWindowMask | LeaveWindowMask;

bool grab_mode(int mode) {
    return mode == NotifyGrab || mode == NotifyUngrab;
}

}  // namespace

std::unique_ptr<Guard> Guard::open(Reports reports) {
    std::unique_ptr<Connection> x = Connection::open("");
    if (!x) return nullptr;
    // Without this connection nothing holds the keyboard and the pointer:
    // the program ends with it, as it ends with its other connections.
    x->end_process_when_lost();
    return std::unique_ptr<Guard>(new Guard(std::move(x), std::move(reports)));
}

Guard::Guard(std::unique_ptr<Connection> x, Reports reports)
    : m_x(std::move(x)),
      m_display(m_x->display()),
      m_root(DefaultRootWindow(m_display)),
      m_reports(std::move(reports)),
      m_cover_keeper(std::make_unique<CoverKeeper>(m_display)) {
    // Keys held down repeat as presses alone, without a release between.
    XkbSetDetectableAutoRepeat(m_display, True, nullptr);
}

Guard::~Guard() {
    stop();
    m_cover_keeper.reset();
}

Box Guard::screen() const {
    return screen_box(m_display);
}

int Guard::fd() const {
    return ConnectionNumber(m_display);
}

bool Guard::queued() {
    return XEventsQueued(m_display, QueuedAfterFlush) > 0;
}

void Guard::guard(unsigned long window, bool cover, const Box& place, uint64_t now_ms) {
    if (window == m_window) return;
    stop();
    m_window = window;
    m_cover = cover;
    m_origin = Corner{place.x, place.y};
    {
        ErrorTrap trap(m_display);
        XSelectInput(m_display, m_window, StructureNotifyMask | VisibilityChangeMask);
        // A grab ended; the screen's size, and every other window that
        // comes or moves.
        XSelectInput(m_display, m_root, GRAB_EVENTS | (cover ? StructureNotifyMask | SubstructureNotifyMask : 0));
    }
    if (!cover)
        follow_window();
    else
        m_cover_keeper->keep(m_window, place);
    check(now_ms);
}

void Guard::follow_window() {
    if (const std::optional<Corner> c = root_position(m_display, m_window)) m_origin = *c;
}

void Guard::watch(unsigned long window) {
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

std::optional<Box> Guard::window_size(unsigned long window) {
    return x11::window_size(m_display, window);
}

std::optional<Corner> Guard::window_origin(unsigned long window) {
    return root_position(m_display, window);
}

KeySymbols Guard::key_symbols(unsigned keycode, unsigned state, bool press, unsigned long time) {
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
    return x11::key_symbols(m_display, e);
}

bool Guard::keys_break_grabs() {
    ErrorTrap trap(m_display);
    return breaks_grabs(xkb_options(m_display));
}

bool Guard::inside_wayland() {
    return x11::inside_wayland(m_display);
}

void Guard::stop() {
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
        release_root(m_display);
        XSelectInput(m_display, m_window, NoEventMask);
        XSelectInput(m_display, m_root, NoEventMask);
    }
    // What arrived for the window is of no interest any more.
    XEvent e;
    while (XPending(m_display)) XNextEvent(m_display, &e);
    m_window = 0;
    m_check_due = false;
    m_held = false;
}

std::optional<uint64_t> Guard::check_at() const {
    if (!m_window || m_watch_only) return std::nullopt;
    if (m_check_due) return m_last_check;
    return m_last_check + (m_held ? CONFIRM_EVERY_MS : RETRY_EVERY_MS);
}

void Guard::check(uint64_t now_ms) {
    if (!m_window || m_watch_only) return;
    const bool confirm_only = m_held && !m_check_due;
    m_last_check = now_ms;
    m_check_due = false;
    if (confirm_only) {
        // Nothing happened that the server told of: one grab, in turn.
        GrabAnswer held;
        (m_confirm_pointer ? held.keyboard : held.pointer) = GrabSuccess;
        m_confirm_pointer = !m_confirm_pointer;
        take_grabs(held, now_ms);
        return;
    }
    if (m_cover)
        m_cover_keeper->restore([this](CoverKeeper::Change change) { m_reports.changed(change, m_cover_keeper->screen()); });
    take_grabs({}, now_ms);
}

void Guard::take_grabs(const GrabAnswer& held, uint64_t now_ms) {
    // Each grab not in `held` is taken: the answer is the server's word on
    // who holds it. A window that does not cover the screen keeps the
    // pointer inside it. No error trap: the grabs are on the root, and an
    // error (a confining window destroyed meanwhile) is dropped on this
    // connection as in one, without a trap's two round trips.
    const GrabAnswer answer = grab_root(m_display, None, held, m_cover ? None : m_window);
    m_held = answer.both();
    m_reports.grabs(grab_refusal(answer.keyboard), grab_refusal(answer.pointer), now_ms);
}

void Guard::read(const std::function<void(const InputRecord&)>& each, uint64_t now_ms) {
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
                record(e, each);
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&e.xmapping);
                break;
            case FocusIn:
            case FocusOut:
                // A grab taken or ended (another program's focus changes
                // while the keyboard is held come as NotifyWhileGrabbed).
                if (grab_mode(e.xfocus.mode)) m_check_due = true;
                break;
            case EnterNotify:
            case LeaveNotify:
                if (grab_mode(e.xcrossing.mode)) m_check_due = true;
                break;
            case ConfigureNotify:
                if (e.xconfigure.window == m_root) {
                    m_check_due = true;
                } else if (e.xconfigure.window == m_window && !m_cover) {
                    // The window moved on the desktop: positions follow it.
                    follow_window();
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

void Guard::record(XEvent& e, const std::function<void(const InputRecord&)>& each) {
    InputRecord r;
    switch (e.type) {
        case KeyPress:
        case KeyRelease:
            r.kind = e.type == KeyPress ? InputRecord::Kind::key_press : InputRecord::Kind::key_release;
            r.keycode = e.xkey.keycode;
            r.state = e.xkey.state;
            r.time = e.xkey.time;
            break;
        case ButtonPress:
        case ButtonRelease:
            r.kind = e.type == ButtonPress ? InputRecord::Kind::button_press : InputRecord::Kind::button_release;
            r.button = e.xbutton.button;
            r.state = e.xbutton.state;
            r.x = e.xbutton.x_root - m_origin.x;
            r.y = e.xbutton.y_root - m_origin.y;
            break;
        case MotionNotify:
            // Only where the pointer is now counts: a run of movements is one.
            while (XEventsQueued(m_display, QueuedAlready) > 0) {
                XEvent next;
                XPeekEvent(m_display, &next);
                if (next.type != MotionNotify) break;
                XNextEvent(m_display, &e);
            }
            r.kind = InputRecord::Kind::motion;
            r.state = e.xmotion.state;
            r.x = e.xmotion.x_root - m_origin.x;
            r.y = e.xmotion.y_root - m_origin.y;
            break;
        default:
            return;
    }
    each(r);
}

}  // namespace rt::x11
