// The Wayland compositor's count of the session's idle time (idle_source.h),
// on a connection of the watcher's own (WAYLAND_DISPLAY).
//
// The compositor counts: the watcher asks it for one notification of the
// delay on the first seat, with ext-idle-notify-v1
// (ext_idle_notifier_v1.get_idle_notification, told by `idled`), or, on a
// compositor that offers only the older org_kde_kwin_idle
// (protocols/kde-idle.xml), with get_idle_timeout (told by `idle`). Either
// way it sleeps until the compositor speaks. A new delay, or a count to
// start anew, destroys the notification and asks for one again, since a
// notification counts from when it is made. There is no forced activation
// on Wayland: the session bus's SetActive is the way to start the saver at
// once. Nothing is changed on the compositor, so restore() has nothing to
// put back.
//
// warnings() says when the compositor offers no ext-session-lock-v1: a
// saver with a password then cannot lock the screen and refuses to run.
#pragma once

#include "desktop/idle_source.h"
#include "kernel/result.h"

#include <memory>

namespace rt::desktop {

class WaylandIdle final : public IdleSource {
public:
    // The compositor of WAYLAND_DISPLAY, or why not (no_display: none
    // answers there, rather than one that counts no idle time).
    static Result<std::unique_ptr<WaylandIdle>, IdleRefusal> open();
    ~WaylandIdle() override;
    WaylandIdle(const WaylandIdle&) = delete;
    WaylandIdle& operator=(const WaylandIdle&) = delete;

    const std::string& name() const override { return m_name; }
    std::string what() const override { return "the Wayland display " + m_name; }
    int fd() const override;
    void flush() override;
    bool read(std::vector<Notice>& notices) override;
    bool reconnect() override;

    void set_delay(std::optional<unsigned> seconds) override;
    void reset_idle() override;
    void restore() override {}
    std::vector<std::string> warnings() const override;

    // The connection and its objects (public for the listeners).
    struct Connection;

private:
    explicit WaylandIdle(std::string name);
    static Result<std::unique_ptr<Connection>, IdleRefusal> connect(const std::string& name);
    void arm();

    std::string m_name;
    std::unique_ptr<Connection> m_connection;
    std::optional<unsigned> m_delay;
};

}  // namespace rt::desktop
