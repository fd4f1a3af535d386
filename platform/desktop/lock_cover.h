// One of the lock's two black covers over the X screen, on a connection to
// the server of its own (screen_lock.h holds both).
//
// The cover is an override-redirect window over the whole screen with a
// black background and no pointer shape. The connection watches it and the
// root's other children and puts it back at once, itself: mapped again when
// someone unmaps it, taken back to the root when someone reparents it, made
// again when someone destroys it, each time beneath the other cover, never
// over it; whether it lies on top is the lock's to judge (it knows both
// covers), so other windows coming, going or moving are only told to the
// lock, and so is a grab that another program let go of. The top cover
// also holds the saver's window, a child at
// the primary monitor's place, and the line said on the cover when the
// saver cannot start. The connection that holds the grabs passes on the
// input they bring.
#pragma once

#include "x11/connection.h"
#include "x11/grabs.h"
#include "x11/screen.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

union _XEvent;
struct _XGC;

namespace rt::desktop {

// What the covers tell the lock, besides the input.
struct CoverHooks {
    // Another program did something to a cover (`what`, a bit of one kind)
    // and it was put back; said once a lock for each kind.
    std::function<void(unsigned what, const std::string& text)> repaired;
    // An X input event that the grabs brought.
    std::function<void(const _XEvent& event)> input;
    // The other cover's window (0: none), beneath which a cover that is
    // put back goes: over it, the cover would hide the saver's window, and
    // the saver would have to draw its picture again.
    std::function<unsigned long(const class LockCover& cover)> other;
};

namespace cover_kind {
inline constexpr unsigned UNMAPPED = 1, REPARENTED = 2, DESTROYED = 4, COVERED = 8, KILLED = 16, SAVER_WINDOW = 32,
                          RIVAL = 64, GRABS_HELD = 128;
}

class LockCover {
public:
    // A connection to `display` with its cover mapped: on top of every
    // window, or just beneath `above` (the other cover) when given. Null
    // when the server cannot be reached.
    static std::unique_ptr<LockCover> open(const std::string& display, unsigned long above, CoverHooks& hooks);
    ~LockCover();
    LockCover(const LockCover&) = delete;
    LockCover& operator=(const LockCover&) = delete;

    _XDisplay* display() const { return m_connection->display(); }
    int fd() const { return m_connection->fd(); }
    bool lost() const { return m_connection->lost(); }
    unsigned long window() const { return m_window; }

    // Handles what has arrived; whether another window came, went or
    // moved, so that the lock should look at the stacking.
    bool dispatch();
    // Whether another program let go of a grab since the last call (the
    // server's crossing or focus event of an ungrab on the root), so that
    // the lock may take it.
    bool take_ungrab_seen() { return std::exchange(m_ungrab_seen, false); }
    // Whether events were read and are waiting in the queue.
    bool queued() const;
    // Raises the cover (and syncs, so that what comes next lies above it).
    void raise();
    // Puts the cover just beneath `above`, a sibling; on top of every
    // window when that has gone.
    void place_beneath(unsigned long above);

    // The grabs: takes those not held yet; whether both are held now.
    bool grab();
    x11::GrabAnswer grab_answer() const { return m_grabs; }
    // Counts the grabs as not held, so that grab() asks for both again.
    void forget_grabs() { m_grabs = {}; }
    void release();

    // The saver's window, made anew for each run (0: none).
    unsigned long make_saver_window();
    void drop_saver_window();
    unsigned long saver_window() const { return m_saver_window; }
    const x11::Box& saver_box() const { return m_saver_box; }
    // Whether the saver's window went (its cover was destroyed with it);
    // the saver has nothing to draw in then.
    bool take_saver_window_lost();

    // The line said on the cover (empty: none).
    void set_line(const std::string& line);

private:
    LockCover(std::unique_ptr<x11::Connection> connection, CoverHooks& hooks);
    void make_cover(unsigned long above);
    void handle(_XEvent& event, bool& restack);
    void draw_line();

    std::unique_ptr<x11::Connection> m_connection;
    CoverHooks& m_hooks;
    unsigned long m_root = 0;
    unsigned long m_cursor = 0;
    unsigned long m_window = 0;
    x11::Box m_screen;
    unsigned long m_saver_window = 0;
    x11::Box m_saver_box;
    bool m_saver_window_lost = false;
    bool m_ungrab_seen = false;
    x11::GrabAnswer m_grabs;
    std::string m_line;
    _XGC* m_gc = nullptr;
};

}  // namespace rt::desktop
