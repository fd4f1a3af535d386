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
// by the destructor, when the settings then are still the watcher's.
//
// Other programs change these settings too (`xset s off`, `xset s 10 5`):
// a timeout of 0 holds the saver off until a timeout is set again, any
// other change is put back (server_saver_settings.h has the rules). The
// server sends no event for XSetScreenSaver, so the settings are read
// (XGetScreenSaver, a round trip) when they matter, which is when the
// count runs out:
//   - at each idle notice, before it is handed on, so that no saver starts
//     on another program's shorter timeout: a notice that went out before
//     the watcher's settings were back (by its serial) is dropped, and the
//     count starts anew;
//   - at the moment the watcher's own delay runs out (deadline(): the
//     delay less the server's idle time, XScreenSaverQueryInfo, just
//     after), when its notice has not come: a longer timeout, a timeout
//     of 0 or blanking is found then, when it is about to keep the saver
//     away or cover it. A put-back there is told as the notice that the
//     watcher's delay would have brought (the server, given the delay
//     back, counts it from then); a hold is said then.
//   - past the count's end (a saver runs, or an inhibit or a hold keeps it
//     away) once a delay, at most once a minute, so that a hold's end or
//     a change made meanwhile is seen.
// That is enough: nothing another program sets matters before the count
// would run out. While input comes the watcher wakes once a delay.
//
// Another client may cut the connection (XKillClient): the watcher then
// calls reconnect(), which opens a new one and looks at the settings
// again (they are the server's, not the connection's, so they stay).
// `xset s activate` is told as a forced notice.
#pragma once

#include "desktop/idle_source.h"
#include "desktop/server_saver_settings.h"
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

    void tell(std::function<void(const std::string&)> say) override { m_say = std::move(say); }
    // When the settings are read again.
    std::optional<std::chrono::steady_clock::time_point> deadline() const override;
    void on_time(std::chrono::steady_clock::time_point now) override;

private:
    explicit XIdle(const ServerSaver& found) : m_keeper(found) {}
    bool reopen();
    void listen();
    bool lost() const { return m_connection->lost(); }
    ServerSaver settings() const;
    // `new_timeout`: the server counts with another timeout from now on.
    void write(const ServerSaver& settings, bool new_timeout);
    // The server's count: whether its own saver is on, and the time since
    // the last input.
    struct Count {
        bool saving = false;
        std::chrono::milliseconds idle{0};
    };
    // None when the server does not answer.
    std::optional<Count> count() const;
    // The next look: when the count, `idle` into it now, runs out.
    void schedule(std::chrono::milliseconds idle);
    // Reads the settings and does what the keeper says.
    void look();

    std::unique_ptr<x11::Connection> m_connection;
    std::string m_name;
    int m_event_base = 0;
    ServerSaverKeeper m_keeper;
    std::function<void(const std::string&)> m_say;
    std::optional<std::chrono::steady_clock::time_point> m_next_look;
    // The serial of the last XSetScreenSaver that changed the timeout: the
    // server's notices sent before it was carried out have lower ones.
    unsigned long m_written = 0;
    bool m_due = false;  // an idle notice to hand on at the next read()
    bool m_restored = false;
};

}  // namespace rt::desktop
