// The keyboard and the pointer of a program's window, held on a connection
// to the X server of the guard's own, and the window itself kept whole and
// on top.
//
// A grab belongs to the connection that took it, and no other connection can
// let go of it; a library that shares the program's own connection (SDL)
// lets go of its grabs as it pleases. So the grabs are this connection's: it
// takes them on the root window (which nothing can unmap, so the server
// never drops them for a window that went away), and while it holds them
// the keyboard's and the pointer's events come to it alone, and read()
// hands them on as records (input_record.h). The grabs are taken again, and
// the server's answer handed to the owner, after every event that could
// have had to do with them: a grab taken or ended, the window changed. A
// grab refused is asked for again on a short timer; while both are held,
// one is confirmed in turn on a long one, for an end of a grab that the
// server tells of with no event.
//
// A covering window is also kept mapped, at its place and above every
// other window, over a black backdrop of this connection's own that covers
// the rest of the X screen (cover_keeper.h): this connection watches both
// and the root's other children, and puts them back at once when another
// program unmaps, moves or resizes them, or maps or raises a window over
// them, and when the screen changes size; each change found is handed to
// the owner. A window of another program's that keeps coming over them
// (another locker) is given way to after a handful of raises, and the
// covering window raised again once it goes (rivalry.h).
//
// Or the guard only watches a window of another program's (a host's, which
// owns the input) for its going away and its losing its picture.
//
// This connection's loss ends the program (exit code 1, Xlib's line on
// stderr): a program that holds the screen does not run on without its
// grabs.
#pragma once

#include "x11/cover_keeper.h"
#include "x11/foreign_window.h"
#include "x11/input_record.h"
#include "x11/key_symbols.h"
#include "x11/screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct _XDisplay;
union _XEvent;

namespace rt::x11 {

class Connection;
struct GrabAnswer;

class Guard {
public:
    // What the guard tells its owner as it happens.
    struct Reports {
        // The outcome of one attempt at each grab: null for taken, else why
        // not (grab_refusal()).
        std::function<void(const char* keyboard_refusal, const char* pointer_refusal, uint64_t now_ms)> grabs;
        // Another program changed the covering window or the screen
        // (`screen`: the X screen as now covered).
        std::function<void(CoverKeeper::Change change, const Box& screen)> changed;
    };

    // A connection to the X server of DISPLAY; null when there is none.
    static std::unique_ptr<Guard> open(Reports reports);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    // The X screen, in root coordinates.
    Box screen() const;

    // Holds the keyboard and the pointer for `window` from now on (nothing
    // new for the window already held); with `cover`, keeps it at `place`
    // (root coordinates) and on top, over the backdrop. Positions are
    // recorded relative to `place`'s corner, or (without `cover`) to the
    // window's own corner, wherever it is.
    void guard(unsigned long window, bool cover, const Box& place, uint64_t now_ms);
    // Only watches `window`, another program's, for its going away: no
    // grab, no input, nothing put back.
    void watch(unsigned long window);
    // Whether the watched window was destroyed.
    bool window_gone() const { return m_gone; }
    // Whether parts of the watched window lost their picture since the last
    // call (uncovered, mapped again).
    bool take_exposed() { return std::exchange(m_exposed, false); }
    // The size of a window of this server, if it is one, and where its
    // corner lies on the root window.
    std::optional<Box> window_size(unsigned long window);
    std::optional<Corner> window_origin(unsigned long window);
    // The symbols of a key event that another connection to this server
    // was sent (a locker's grab), looked up in the server's keymap as this
    // connection's own would be.
    KeySymbols key_symbols(unsigned keycode, unsigned state, bool press, unsigned long time);
    // Whether the server's keyboard setup lets a key chord break every
    // grab (the XKB option grab:break_actions).
    bool keys_break_grabs();
    // Whether the server is an X server that a Wayland compositor runs
    // for its X11 programs (x11/screen.h).
    bool inside_wayland();
    // Lets go of the grabs and of the window (before the window goes).
    void stop();
    // The window that the covering window gave way to last, as a line
    // names it (cover_keeper.h).
    const std::string& rival_label() const { return m_cover_keeper->rival_label(); }
    // The window held or watched; 0 for none (or destroyed).
    unsigned long window() const { return m_window; }

    // The connection's file descriptor, to wait on.
    int fd() const;
    // Whether events were read from the connection and not yet handled.
    bool queued();
    // Handles every event that has arrived: what the grabs brought goes to
    // `each`, in order (a run of movements as its last), and the window is
    // repaired.
    void read(const std::function<void(const InputRecord&)>& each, uint64_t now_ms);
    // When the next check of the grabs and the window is due.
    std::optional<uint64_t> check_at() const;
    // Takes the grabs again and puts the window back where it belongs; only
    // confirms one grab while both are held and no event called for more.
    void check(uint64_t now_ms);

private:
    Guard(std::unique_ptr<Connection> x, Reports reports);

    void take_grabs(const GrabAnswer& held, uint64_t now_ms);
    void record(_XEvent& e, const std::function<void(const InputRecord&)>& each);
    void follow_window();

    std::unique_ptr<Connection> m_x;
    _XDisplay* m_display;
    unsigned long m_root;
    Reports m_reports;
    std::unique_ptr<CoverKeeper> m_cover_keeper;
    unsigned long m_window = 0;
    bool m_cover = false;
    bool m_watch_only = false;
    bool m_gone = false;
    bool m_exposed = false;
    Corner m_origin;
    uint64_t m_last_check = 0;
    bool m_check_due = false;
    bool m_held = false;             // both grabs, at the last answer
    bool m_confirm_pointer = false;  // the grab that the next confirmation takes
};

}  // namespace rt::x11
