// The X server's idle count (see x_idle.h).
#include "desktop/x_idle.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>

#include <cstdlib>

namespace rt::desktop {

std::unique_ptr<XIdle> XIdle::open(std::string& error, bool& no_server) {
    no_server = true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        error = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    std::unique_ptr<XIdle> idle(new XIdle);
    idle->m_name = name;
    idle->m_display = XOpenDisplay(name);
    if (!idle->m_display) {
        error = std::string("cannot open the X display ") + name;
        return nullptr;
    }
    no_server = false;
    // The saver it starts must not inherit the connection.
    ::fcntl(ConnectionNumber(idle->m_display), F_SETFD, FD_CLOEXEC);
    int error_base = 0;
    if (!XScreenSaverQueryExtension(idle->m_display, &idle->m_event_base, &error_base)) {
        error = std::string("the X server of ") + name + " has no MIT-SCREEN-SAVER extension";
        return nullptr;
    }
    Saved& s = idle->m_saved;
    XGetScreenSaver(idle->m_display, &s.timeout, &s.interval, &s.prefer_blanking, &s.allow_exposures);
    XScreenSaverSelectInput(idle->m_display, DefaultRootWindow(idle->m_display), ScreenSaverNotifyMask);
    return idle;
}

XIdle::~XIdle() {
    if (!m_display) return;
    restore();
    XCloseDisplay(m_display);
}

int XIdle::fd() const {
    return ConnectionNumber(m_display);
}

void XIdle::set_delay(std::optional<unsigned> seconds) {
    // No cycling (interval 0), and neither blanking nor the server's tiled
    // pattern: with both refused the server only tells, and the saver's
    // window is all that shows.
    XSetScreenSaver(m_display, seconds ? static_cast<int>(*seconds) : 0, 0, DontPreferBlanking, DontAllowExposures);
    XFlush(m_display);
    m_changed = true;
}

void XIdle::reset_idle() {
    XResetScreenSaver(m_display);
    XFlush(m_display);
}

void XIdle::restore() {
    if (!m_changed) return;
    XSetScreenSaver(m_display, m_saved.timeout, m_saved.interval, m_saved.prefer_blanking, m_saved.allow_exposures);
    XSync(m_display, False);
    m_changed = false;
}

std::optional<XIdle::Notify> XIdle::notify_of(const XEvent& event) const {
    if (event.type != m_event_base + ScreenSaverNotify) return std::nullopt;
    const auto& n = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
    return Notify{n.state == ScreenSaverOn, n.forced != 0};
}

}  // namespace rt::desktop
