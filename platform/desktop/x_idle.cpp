// The X server's idle count (see x_idle.h).
#include "desktop/x_idle.h"

#include "kernel/environment.h"
#include "x11/xkb_rules.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>


namespace rt::desktop {

Result<std::unique_ptr<XIdle>, IdleRefusal> XIdle::open() {
    const std::optional<std::string> name = environment::value(environment::X_DISPLAY);
    if (!name) return IdleRefusal{"no X display (DISPLAY is not set)", true};
    std::unique_ptr<XIdle> idle(new XIdle);
    idle->m_name = *name;
    idle->m_connection = x11::Connection::open(*name);
    if (!idle->m_connection) return IdleRefusal{"cannot open the X display " + *name, true};
    Display* display = idle->display();
    int error_base = 0;
    if (!XScreenSaverQueryExtension(display, &idle->m_event_base, &error_base))
        return IdleRefusal{"the X server of " + *name + " has no MIT-SCREEN-SAVER extension", false};
    Saved& s = idle->m_saved;
    XGetScreenSaver(display, &s.timeout, &s.interval, &s.prefer_blanking, &s.allow_exposures);
    idle->listen();
    return idle;
}

void XIdle::listen() {
    XScreenSaverSelectInput(display(), DefaultRootWindow(display()), ScreenSaverNotifyMask);
    // A window that is never shown, by which the connection can be told
    // apart from the others (xwininfo -root -tree).
    XSetWindowAttributes a{};
    a.override_redirect = True;
    const Window named = XCreateWindow(display(), DefaultRootWindow(display()), -1, -1, 1, 1, 0, 0, InputOnly,
                                       CopyFromParent, CWOverrideRedirect, &a);
    XStoreName(display(), named, "brivel-desktop idle");
    XFlush(display());
}

bool XIdle::reconnect() {
    std::unique_ptr<x11::Connection> next = x11::Connection::open(m_name);
    if (!next) return false;
    m_connection = std::move(next);
    int error_base = 0;
    XScreenSaverQueryExtension(display(), &m_event_base, &error_base);
    listen();
    if (m_delay) set_delay(*m_delay);
    return !lost();
}

XIdle::~XIdle() {
    if (!m_connection) return;
    restore();
}

void XIdle::set_delay(std::optional<unsigned> seconds) {
    // No cycling (interval 0), and neither blanking nor the server's tiled
    // pattern: with both refused the server only tells, and the saver's
    // window is all that shows.
    XSetScreenSaver(display(), seconds ? static_cast<int>(*seconds) : 0, 0, DontPreferBlanking, DontAllowExposures);
    XFlush(display());
    m_delay = seconds;
    m_changed = true;
}

void XIdle::reset_idle() {
    XResetScreenSaver(display());
    XFlush(display());
}

std::optional<unsigned> XIdle::idle_seconds() {
    if (lost()) return std::nullopt;
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(display(), DefaultRootWindow(display()), &info)) return std::nullopt;
    return static_cast<unsigned>(info.idle / 1000);
}

void XIdle::restore() {
    if (!m_changed) return;
    if (lost() && !reconnect()) return;
    XSetScreenSaver(display(), m_saved.timeout, m_saved.interval, m_saved.prefer_blanking, m_saved.allow_exposures);
    XSync(display(), False);
    m_changed = false;
}

void XIdle::flush() {
    if (!lost()) XFlush(display());
}

bool XIdle::read(std::vector<Notice>& notices) {
    // pending() reads what arrived, so that a cut connection is found out.
    while (m_connection->pending() > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        if (event.type != m_event_base + ScreenSaverNotify) continue;
        const auto& n = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
        if (n.state == ScreenSaverOn) notices.push_back({n.forced != 0});
    }
    return !lost();
}

std::vector<std::string> XIdle::warnings() const {
    if (!x11::breaks_grabs(x11::xkb_options(display()))) return {};
    return {"the X server's keyboard options include grab:break_actions: a key combination breaks every grab, "
            "the lock's too; the saver it ends is started again"};
}

}  // namespace rt::desktop
