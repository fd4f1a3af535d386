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
// `xset s activate` is told as a forced notice.
#pragma once

#include "desktop/idle_source.h"
#include "kernel/result.h"
#include "x11/connection.h"

#include <memory>
#include <optional>
#include <string>

struct _XDisplay;
union _XEvent;

namespace rt::desktop {

class XIdle final : public IdleSource {
public:
    // The display of DISPLAY, or why not (no_display: DISPLAY unset, or no
    // server answering there, rather than one without the extension).
    static Result<std::unique_ptr<XIdle>, IdleRefusal> open();
    ~XIdle() override;
    XIdle(const XIdle&) = delete;
    XIdle& operator=(const XIdle&) = delete;

    _XDisplay* display() const { return m_connection->display(); }
    const std::string& name() const override { return m_name; }
    std::string what() const override { return "the X display " + m_name; }
    int fd() const override { return m_connection->fd(); }
    void flush() override;
    bool read(std::vector<Notice>& notices) override;
    // False when the server refused the new connection.
    bool reconnect() override;

    // With no delay the server does not count (forced activation is still
    // told).
    void set_delay(std::optional<unsigned> seconds) override;
    void reset_idle() override;
    // The server's count since the last input (MIT-SCREEN-SAVER's info).
    std::optional<unsigned> idle_seconds() override;
    // The server's own screen-saver settings, as they were.
    void restore() override;
    // The keyboard options that break every grab.
    std::vector<std::string> warnings() const override;

private:
    XIdle() = default;
    void listen();
    bool lost() const { return m_connection->lost(); }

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
