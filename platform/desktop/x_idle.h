// The watcher's connection to the X server, and the server's own count of
// the session's idle time.
//
// The server counts: its screen-saver timeout is set to the delay, and the
// MIT-SCREEN-SAVER extension tells this connection when it runs out
// (ScreenSaverNotify, state on), or when someone forces it (`xset s
// activate`). Nothing here polls the input devices. The server's own
// blanking stays out of the way while the watcher runs, neither blanking
// the screen nor tiling it, since the saver does that; what the server was
// set to is read when the connection opens and put back by restore() and
// by the destructor.
//
// Another client may cut the connection (XKillClient): the watcher then
// calls reconnect(), which opens a new one and sets the delay on it again.
#pragma once

#include "kernel/result.h"
#include "x11/connection.h"

#include <memory>
#include <optional>
#include <string>

struct _XDisplay;
union _XEvent;

namespace rt::desktop {

class XIdle {
public:
    // Why the display could not be watched, and whether that is because
    // there was no X server to talk to at all (DISPLAY unset, or none
    // answering there) rather than one without the extension.
    struct Refusal {
        std::string why;
        bool no_server = false;
    };
    // The display of DISPLAY, or why not.
    static Result<std::unique_ptr<XIdle>, Refusal> open();
    ~XIdle();
    XIdle(const XIdle&) = delete;
    XIdle& operator=(const XIdle&) = delete;

    _XDisplay* display() const { return m_connection->display(); }
    const std::string& name() const { return m_name; }
    int fd() const { return m_connection->fd(); }
    // Whether the connection was cut; reconnect() opens another (false when
    // the server refused it).
    bool lost() const { return m_connection->lost(); }
    bool reconnect();
    // Reads what arrived, so that a cut connection is found out: whether an
    // event waits.
    bool pending() { return m_connection->pending() > 0; }

    // Starts counting with this delay; none stops the count (forced
    // activation is still told).
    void set_delay(std::optional<unsigned> seconds);
    // Counts again from now, as if there had been input.
    void reset_idle();
    // Puts the server's own screen-saver settings back as they were.
    void restore();

    // The notification of one event, if it is the extension's.
    struct Notify {
        bool on = false;      // the timeout ran out (or was forced)
        bool forced = false;  // by a client, not by idleness
    };
    std::optional<Notify> notify_of(const _XEvent& event) const;

private:
    XIdle() = default;
    void listen();

    std::unique_ptr<x11::Connection> m_connection;
    std::optional<std::optional<unsigned>> m_delay;  // as last set
    std::string m_name;
    int m_event_base = 0;
    struct Saved {
        int timeout, interval, prefer_blanking, allow_exposures;
    } m_saved{};
    bool m_changed = false;
};

}  // namespace rt::desktop
