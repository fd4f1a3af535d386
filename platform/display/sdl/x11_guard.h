// The display's hold on the keyboard and the pointer of a covering window
// on X11, in the runtime's terms: the connection to the X server of the
// display's own that holds the grabs, keeps the window whole and on top over
// a black backdrop, and reads their events is brivel_x11's (x11/guard.h);
// here its records become the runtime's input (x11_input.h), and what it
// finds is said on stderr: a grab refusal that lasts, and the grab once it
// is had after all (grab_report.h), and once each kind of change that
// another program made to the covering window or the screen.
//
// The grabs are not SDL's: a grab belongs to the connection that took it,
// and SDL lets go of every grab on its own connection whenever it updates
// its grab state: after a click (its automatic mouse capture), at every
// focus change, whoever caused it. While the guard holds a grab, the
// events of the keyboard or the pointer come to its connection alone; SDL's
// own input events of that device are then passed over (the sessions ask
// keyboard_held() and pointer_held()), which leaves an event that another
// program sends to the window (XSendEvent) without effect.
//
// This header speaks no Xlib: without X11 (another window system, a build
// without it) open() gives none and nothing else of it is ever called
// (sdl_x11.cpp).
#pragma once

#include "display/display.h"
#include "display/sdl/grab_report.h"
#include "display/sdl/x11_input.h"
#include "display/keys/x_keys.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {
namespace x11 {
class Guard;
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
    // coordinates) and on top, over a black backdrop that covers the rest
    // of the X screen (every other monitor). Input positions are reported
    // relative to `place`'s corner, or (without `cover`) to the window's own
    // corner, wherever it is.
    void guard(unsigned long window, bool cover, const Rect& place, uint64_t now_ms);
    // Only watches `window`, another program's, for its going away: no
    // grab, no input, nothing put back (the saver drawing into a window
    // that a host program gave it).
    void watch(unsigned long window);
    // Whether the watched window was destroyed.
    bool window_gone() const;
    // Whether parts of the watched window lost their picture since the last
    // call (uncovered, mapped again): it is then shown whole again.
    bool take_exposed();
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
    // Whether the server runs inside a Wayland compositor.
    bool inside_wayland();
    // Lets go of the grabs and of the window (before the window goes).
    void stop();
    bool active() const;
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
    X11Guard();

    // Says once what another program did (each kind of change, numbered as
    // x11::CoverKeeper::Change, once).
    void tell(unsigned kind, const std::string& text);

    std::unique_ptr<x11::Guard> m_x;
    GrabReport m_report;
    X11Input m_input;
    unsigned m_told = 0;  // what tell() said already
};

}  // namespace rt
