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
#pragma once

#include <memory>
#include <optional>
#include <string>

struct _XDisplay;
union _XEvent;

namespace rt::desktop {

class XIdle {
public:
    // The display of DISPLAY, or null with `error` saying why and
    // `no_server` telling whether there was no X server to talk to at all.
    static std::unique_ptr<XIdle> open(std::string& error, bool& no_server);
    ~XIdle();
    XIdle(const XIdle&) = delete;
    XIdle& operator=(const XIdle&) = delete;

    _XDisplay* display() const { return m_display; }
    const std::string& name() const { return m_name; }
    int fd() const;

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

    _XDisplay* m_display = nullptr;
    std::string m_name;
    int m_event_base = 0;
    struct Saved {
        int timeout, interval, prefer_blanking, allow_exposures;
    } m_saved{};
    bool m_changed = false;
};

}  // namespace rt::desktop
