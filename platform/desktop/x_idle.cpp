// The X server's idle count (see x_idle.h).
#include "desktop/x_idle.h"

#include "kernel/environment.h"
#include "x11/xkb_rules.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <utility>

namespace rt::desktop {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

}  // namespace

Result<std::unique_ptr<XIdle>, IdleRefusal> XIdle::open() {
    const std::optional<std::string> name = environment::value(environment::X_DISPLAY);
    if (!name) return IdleRefusal{"no X display (DISPLAY is not set)", true};
    std::unique_ptr<x11::Connection> connection = x11::Connection::open(*name);
    if (!connection) return IdleRefusal{"cannot open the X display " + *name, true};
    Display* display = connection->display();
    int event_base = 0, error_base = 0;
    if (!XScreenSaverQueryExtension(display, &event_base, &error_base))
        return IdleRefusal{"the X server of " + *name + " has no MIT-SCREEN-SAVER extension", false};
    ServerSaver found;
    XGetScreenSaver(display, &found.timeout, &found.interval, &found.prefer_blanking, &found.allow_exposures);
    std::unique_ptr<XIdle> idle(new XIdle(found));
    idle->m_name = *name;
    idle->m_connection = std::move(connection);
    idle->m_event_base = event_base;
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

bool XIdle::reopen() {
    std::unique_ptr<x11::Connection> next = x11::Connection::open(m_name);
    if (!next) return false;
    m_connection = std::move(next);
    int error_base = 0;
    XScreenSaverQueryExtension(display(), &m_event_base, &error_base);
    m_written = 0;
    listen();
    return !lost();
}

bool XIdle::reconnect() {
    if (!reopen()) return false;
    // The settings are the server's, not the connection's: they still are
    // the watcher's unless another program changed them meanwhile.
    look();
    return !lost();
}

XIdle::~XIdle() {
    if (!m_connection) return;
    restore();
}

ServerSaver XIdle::settings() const {
    ServerSaver s;
    XGetScreenSaver(display(), &s.timeout, &s.interval, &s.prefer_blanking, &s.allow_exposures);
    return s;
}

void XIdle::write(const ServerSaver& s, bool new_timeout) {
    if (new_timeout) m_written = NextRequest(display());
    XSetScreenSaver(display(), s.timeout, s.interval, s.prefer_blanking, s.allow_exposures);
    XFlush(display());
}

void XIdle::set_delay(std::optional<unsigned> seconds) {
    if (const std::optional<ServerSaver> own = m_keeper.set(seconds)) write(*own, true);
    schedule(count().value_or(Count{}).idle);
}

void XIdle::reset_idle() {
    XResetScreenSaver(display());
    XFlush(display());
    schedule(milliseconds(0));
}

std::optional<XIdle::Count> XIdle::count() const {
    XScreenSaverInfo info{};
    if (lost() || !XScreenSaverQueryInfo(display(), DefaultRootWindow(display()), &info)) return std::nullopt;
    return Count{info.state == ScreenSaverOn, milliseconds(info.idle)};
}

void XIdle::schedule(milliseconds idle) {
    if (const std::optional<milliseconds> in = next_look(m_keeper.delay(), idle))
        m_next_look = Clock::now() + *in;
    else
        m_next_look.reset();
}

void XIdle::look() {
    if (lost()) return;
    // Asked before anything is written.
    const Count before = count().value_or(Count{});
    const ServerSaver now = settings();
    const ServerSaverKeeper::Step step = m_keeper.look(now);
    if (!step.say.empty() && m_say) m_say(step.say);
    if (step.write) write(*step.write, step.write->timeout != now.timeout);
    const std::optional<unsigned> delay = m_keeper.delay();
    // Another program's longer timeout (or blanking) found past the
    // watcher's delay: the session has been idle that long, and the
    // server, given the delay back, counts it from now (so on Xvfb). It
    // is told as the server's notice would have been.
    if (step.write && !step.count_anew && !before.saving && delay && before.idle >= std::chrono::seconds(*delay))
        m_due = true;
    // A server that went on with another program's blanking or tiling
    // shows them over the saver until it is reset.
    if (step.count_anew || (step.write && before.saving))
        reset_idle();
    else
        schedule(before.idle);
}

std::optional<Clock::time_point> XIdle::deadline() const {
    if (lost()) return std::nullopt;
    return m_next_look;
}

void XIdle::on_time(Clock::time_point now) {
    if (m_next_look && now >= *m_next_look) look();
}

std::optional<unsigned> XIdle::idle_seconds() {
    const std::optional<Count> now = count();
    if (!now) return std::nullopt;
    return static_cast<unsigned>(now->idle.count() / 1000);
}

void XIdle::restore() {
    if (m_restored) return;
    if (lost() && !reopen()) return;
    m_restored = true;
    if (const std::optional<ServerSaver> found = m_keeper.at_exit(settings())) {
        XSetScreenSaver(display(), found->timeout, found->interval, found->prefer_blanking, found->allow_exposures);
        XSync(display(), False);
    }
}

void XIdle::flush() {
    if (!lost()) XFlush(display());
}

bool XIdle::read(std::vector<Notice>& notices) {
    struct Seen {
        bool forced;
        unsigned long serial;
    };
    std::vector<Seen> seen;
    // pending() reads what arrived, so that a cut connection is found out.
    while (m_connection->pending() > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        if (event.type != m_event_base + ScreenSaverNotify) continue;
        const auto& n = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
        if (n.state == ScreenSaverOn) seen.push_back({n.forced != 0, n.serial});
    }
    if (lost()) return false;
    // The count ran out, perhaps on another program's timeout: the
    // settings are read before a saver starts on it.
    bool idle = false;
    for (const Seen& s : seen) idle |= !s.forced;
    if (idle) look();
    // A forced start is asked for on purpose, as through an inhibit. Idle
    // notices go while the saver is held off, and those sent before the
    // watcher last wrote its settings were counted on others': the server
    // then counts anew, since it tells only once until the next input.
    bool stale = false;
    for (const Seen& s : seen) {
        if (!s.forced && (m_keeper.held() || s.serial < m_written)) {
            stale = true;
            continue;
        }
        notices.push_back({s.forced});
    }
    if (stale && !m_keeper.held()) reset_idle();
    if (std::exchange(m_due, false)) notices.push_back({false});
    return !lost();
}

std::vector<std::string> XIdle::warnings() const {
    if (!x11::breaks_grabs(x11::xkb_options(display()))) return {};
    return {
        "the X server's keyboard options include grab:break_actions: a key combination breaks every grab, "
        "the lock's too; the saver it ends is started again"};
}

}  // namespace rt::desktop
