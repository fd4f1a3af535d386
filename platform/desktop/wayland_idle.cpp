// The compositor's idle count (see wayland_idle.h).
#include "desktop/wayland_idle.h"

#include "desktop/idle_protocols.h"
#include "kernel/environment.h"

#include <poll.h>
#include <wayland-client.h>

#include <cstring>

namespace rt::desktop {

// The listeners hold this object's address as their data, so it lives behind a unique_ptr: handing
// that pointer from connect() to m_connection leaves the address valid. Members are destroyed in
// reverse order, so a new one belongs below whatever it was made from.
struct WaylandIdle::Connection {
    // The connection goes last, after every object on it.
    wl::Owned<wl_display> display;
    wl::Registry registry;
    wl::SeatHandle seat;
    wl::Owned<ext_idle_notifier_v1> notifier;
    wl::Owned<org_kde_kwin_idle> kde;
    wl::Owned<ext_idle_notification_v1> notification;
    wl::Owned<org_kde_kwin_idle_timeout> timeout;
    bool session_lock = false;
    int idled = 0;  // notices not read yet

    bool failed() const { return wl_display_get_error(display.get()) != 0; }
};

namespace {

using Connection = WaylandIdle::Connection;

// Runs inside the roundtrip of connect(), once for each global the compositor announces, and binds
// what the idle count needs at version 1.
void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& c = *static_cast<Connection*>(data);
    // The first seat announced is kept and later ones are ignored.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c.seat) {
        c.seat.reset(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        c.notifier.reset(
            static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1)));
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        c.kde.reset(static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1)));
    } else if (std::strcmp(interface, "ext_session_lock_manager_v1") == 0) {
        // Its presence is all that warnings() needs, so it is noted without being bound.
        c.session_lock = true;
    }
}

// Does nothing, but must be there: libwayland aborts when an event arrives for a null listener
// entry.
void on_global_remove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener REGISTRY = {on_global, on_global_remove};

void on_idled(void* data, ext_idle_notification_v1*) {
    ++static_cast<Connection*>(data)->idled;
}
void on_resumed(void*, ext_idle_notification_v1*) {}
const ext_idle_notification_v1_listener NOTIFICATION = {on_idled, on_resumed};

void on_kde_idle(void* data, org_kde_kwin_idle_timeout*) {
    ++static_cast<Connection*>(data)->idled;
}
void on_kde_resumed(void*, org_kde_kwin_idle_timeout*) {}
const org_kde_kwin_idle_timeout_listener KDE_TIMEOUT = {on_kde_idle, on_kde_resumed};

}  // namespace

WaylandIdle::WaylandIdle(std::string name) : m_name(std::move(name)) {}
WaylandIdle::~WaylandIdle() = default;

// Touches no member, so a failed attempt leaves the old connection of reconnect() in place. A
// refusal's flag is true when the display cannot be reached or is lost, false when it answers but
// lacks something.
Result<std::unique_ptr<WaylandIdle::Connection>, IdleRefusal> WaylandIdle::connect(const std::string& name) {
    auto c = std::make_unique<Connection>();
    c->display.reset(wl_display_connect(name.c_str()));
    if (!c->display) return IdleRefusal{"cannot connect to the Wayland display " + name, true};
    c->registry.reset(wl_display_get_registry(c->display.get()));
    wl_registry_add_listener(c->registry.get(), &REGISTRY, c.get());
    // Globals arrive as events; the roundtrip waits until on_global has been told of them, so an
    // empty handle below means the compositor did not offer that object.
    if (wl_display_roundtrip(c->display.get()) < 0)
        return IdleRefusal{"lost the Wayland display " + name + " while reading its globals", true};
    if (!c->notifier && !c->kde)
        return IdleRefusal{"the Wayland compositor of " + name +
                               " counts no idle time for its clients (neither ext-idle-notify-v1 nor "
                               "org_kde_kwin_idle)",
                           false};
    if (!c->seat) return IdleRefusal{"the Wayland compositor of " + name + " has no seat", false};
    return c;
}

Result<std::unique_ptr<WaylandIdle>, IdleRefusal> WaylandIdle::open() {
    const std::optional<std::string> name = environment::value(environment::WAYLAND_DISPLAY);
    if (!name) return IdleRefusal{"no Wayland display (WAYLAND_DISPLAY is not set)", true};
    Result<std::unique_ptr<Connection>, IdleRefusal> c = connect(*name);
    if (!c) return c.failure();
    // m_delay is still empty here, so nothing is counted before set_delay().
    std::unique_ptr<WaylandIdle> idle(new WaylandIdle(*name));
    idle->m_connection = std::move(*c);
    return idle;
}

int WaylandIdle::fd() const {
    return wl_display_get_fd(m_connection->display.get());
}

void WaylandIdle::flush() {
    if (!m_connection->failed()) wl_display_flush(m_connection->display.get());
}

bool WaylandIdle::read(std::vector<Notice>& notices) {
    Connection& c = *m_connection;
    wl_display* display = c.display.get();
    if (c.failed()) return false;
    // Reads what has arrived without waiting: the loop's poll did that.
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    // After a successful prepare_read, either read_events or cancel_read must follow. The zero
    // timeout only asks whether data is there; a hang-up also makes poll return above 0, so
    // read_events gets to find the loss.
    pollfd p = {wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
    }
    // read_events only queues the events; this call runs the listeners, which raise idled for the
    // loop below.
    if (wl_display_dispatch_pending(display) < 0) return false;
    for (; c.idled > 0; --c.idled) notices.push_back({});
    return !c.failed();
}

bool WaylandIdle::reconnect() {
    Result<std::unique_ptr<Connection>, IdleRefusal> c = connect(m_name);
    if (!c) return false;
    m_connection = std::move(*c);
    // The new connection has no notification yet; this asks for one with the delay kept in
    // m_delay.
    arm();
    return true;
}

void WaylandIdle::arm() {
    Connection& c = *m_connection;
    c.notification.reset();
    c.timeout.reset();
    // Notices counted but not yet read belong to the old notification, and would otherwise be
    // handed on after the count was started anew.
    c.idled = 0;
    if (!m_delay) return;
    const uint32_t ms = *m_delay * 1000u;
    if (c.notifier) {
        c.notification.reset(ext_idle_notifier_v1_get_idle_notification(c.notifier.get(), ms, c.seat.get()));
        ext_idle_notification_v1_add_listener(c.notification.get(), &NOTIFICATION, &c);
    } else {
        // connect() refuses a compositor that offers neither interface, so kde is set here. This
        // request takes the seat before the milliseconds, the other one after.
        c.timeout.reset(org_kde_kwin_idle_get_idle_timeout(c.kde.get(), c.seat.get(), ms));
        org_kde_kwin_idle_timeout_add_listener(c.timeout.get(), &KDE_TIMEOUT, &c);
    }
    // Requests wait in the client's buffer, and the compositor cannot count before it receives
    // them.
    flush();
}

void WaylandIdle::set_delay(std::optional<unsigned> seconds) {
    m_delay = seconds;
    arm();
}

void WaylandIdle::reset_idle() {
    arm();
}

std::vector<std::string> WaylandIdle::warnings() const {
    if (m_connection->session_lock) return {};
    return {"the Wayland compositor of " + m_name +
            " offers no session lock (ext-session-lock-v1): a saver with a password cannot lock the screen there "
            "and does not start"};
}

}  // namespace rt::desktop
