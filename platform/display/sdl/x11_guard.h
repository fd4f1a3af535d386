// The keyboard and the pointer of a covering window, held on a connection to
// the X server of the display's own, and the window itself kept whole and on
// top.
//
// A grab belongs to the connection that took it, and no other connection can
// let go of it. SDL lets go of every grab on its own connection whenever it
// updates its grab state: after a click (its automatic mouse capture), at
// every focus change, whoever caused it. So the grabs are not SDL's: this
// connection takes them, on the root window (which nothing can unmap, so the
// server never drops them for a window that went away), and while it holds
// them the keyboard's and the pointer's events come to it alone and it turns
// them into the runtime's input; SDL's own input events are then passed
// over, which leaves an event that another program sends to the window
// (XSendEvent) without effect. The grabs are taken again, and the server's
// answer looked at, after every event that could have had to do with them
// and on a short timer; a refusal that lasts is said on stderr, and so is
// the grab once it is had after all (grab_report.h).
//
// A covering window (a running saver) is also kept mapped, at its place on
// the primary monitor and above every other window, over a black backdrop
// of this connection's own that covers the rest of the X screen (every
// other monitor) with no buffer of the program's: this connection watches
// both and the root's other children, and puts them back at once when
// another program unmaps, moves or resizes them, or maps or raises a window
// over them, and when the screen changes size. What another program did is
// said once on stderr.
//
// The connection, the traps around requests about windows that another
// program may have destroyed, the keeping of the covering window over its
// backdrop (x11/cover_keeper.h), the grabs, the questions about windows and
// the reading of the server's keyboard options are brivel_x11's,
// as the desktop's watcher has them. Unlike the watcher's, this
// connection's loss ends the program (exit code 1, Xlib's line on stderr),
// as the loss of SDL's own connection does: a saver does not run on
// without its grabs.
#pragma once

#include "display/display.h"
#include "display/sdl/grab_report.h"
#include "display/sdl/x11_keys.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace rt {
namespace x11 {
class Connection;
class CoverKeeper;
}  // namespace x11

class X11Guard {
public:
    // A connection to the X server of DISPLAY; null when there is none.
    static std::unique_ptr<X11Guard> open();
    ~X11Guard();
    X11Guard(const X11Guard&) = delete;
    X11Guard& operator=(const X11Guard&) = delete;

    // The X screen, in root coordinates: what a covering window covers.
    Rect screen() const;

    // Holds the keyboard and the pointer for `window` (an X window) from now
    // on; with `cover`, keeps it at `place` (the runtime's screen, in root
    // coordinates) and on top, over a black backdrop of the connection's own
    // that covers the rest of the X screen (every other monitor) without a
    // buffer of the program's. Input positions are reported relative to
    // `place`'s corner, or (without `cover`) to the window's own corner,
    // wherever it is.
    void guard(unsigned long window, bool cover, const Rect& place, uint64_t now_ms);
    // Only watches `window`, another program's, for its going away: no
    // grab, no input, nothing put back (the saver drawing into a window
    // that a host program gave it).
    void watch(unsigned long window);
    // Whether the watched window was destroyed.
    bool window_gone() const { return m_gone; }
    // Whether parts of the watched window lost their picture since the last
    // call (uncovered, mapped again): it is then shown whole again.
    bool take_exposed() { return std::exchange(m_exposed, false); }
    // The size of a window of this display, if it is one, and where its
    // corner lies on the root window.
    std::optional<Rect> window_size(unsigned long window);
    std::optional<Point> window_origin(unsigned long window);
    // The key of a key event that another connection to this server was
    // sent (a locker's grab), looked up in the server's keymap as this
    // connection's own would be.
    XKey key(unsigned keycode, unsigned state, bool press, unsigned long time);
    // Whether the server's keyboard setup lets a key chord break every
    // grab (the XKB option grab:break_actions).
    bool keys_break_grabs();
    // Lets go of the grabs and of the window (before the window goes).
    void stop();
    bool active() const { return m_window != 0; }
    bool keyboard_held() const { return active() && m_report.keyboard_held(); }
    bool pointer_held() const { return active() && m_report.pointer_held(); }

    // The connection's file descriptor, to wait on.
    int fd() const;
    // Whether events were read from the connection and not yet handled.
    bool queued();
    // Handles every event that has arrived: the input that the grabs
    // brought is added to `input`, the window is repaired.
    void dispatch(std::vector<InputEvent>& input, uint64_t now_ms);
    // When the next check of the grabs and the window is due.
    std::optional<uint64_t> check_at() const;
    // Takes the grabs again and puts the window back where it belongs.
    void check(uint64_t now_ms);

private:
    explicit X11Guard(std::unique_ptr<x11::Connection> x);

    void take_grabs(uint64_t now_ms);
    void restore_window();
    void input_event(_XEvent& e, std::vector<InputEvent>& input);
    Point relative(int root_x, int root_y);
    // Says once what another program did (each kind of change, numbered as
    // x11::CoverKeeper::Change, once).
    void tell(unsigned kind, const std::string& text);

    std::unique_ptr<x11::Connection> m_x;
    _XDisplay* m_display;
    unsigned long m_root;
    // The covering window at its place and on top, over the backdrop.
    std::unique_ptr<x11::CoverKeeper> m_cover_keeper;
    unsigned long m_window = 0;
    bool m_cover = false;
    bool m_watch_only = false;
    bool m_gone = false;
    bool m_exposed = false;
    Point m_origin;
    GrabReport m_report;
    uint64_t m_last_check = 0;
    bool m_check_due = false;
    HeldKeys m_keys_down;
    unsigned m_told = 0;  // what tell() said already
};

}  // namespace rt
