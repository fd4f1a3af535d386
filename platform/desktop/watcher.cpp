// The watcher's loop (see watcher.h).
#include "desktop/watcher.h"

#include "desktop/cover.h"
#include "desktop/restart_pause.h"
#include "desktop/saver_process.h"
#include "desktop/screensaver_bus.h"
#include "desktop/unique_fd.h"
#include "desktop/watch_lock.h"
#include "desktop/watch_settings.h"
#include "desktop/x_idle.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace rt::desktop {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int FAILED = 1;
// How often a refused grab is tried again while the cover is up with no
// saver: the old saver's grabs go only when the server has seen it go.
constexpr milliseconds GRAB_RETRY{10};
// A new saver whose window has not shown by then gets the grabs anyway:
// it may be one that grabs before it maps.
constexpr milliseconds LONGEST_HOLD{2000};

const char* display_for_errors = "";

// Requests about windows that went meanwhile are no fault of the watcher's.
int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

int x_connection_lost(Display*) {
    std::fprintf(stderr, "brivel-desktop: lost the X display %s\n", display_for_errors);
    std::exit(FAILED);
}

// The signals the loop reads, blocked so that they wait for it.
UniqueFd signal_fd() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return UniqueFd(::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
}

bool is_settings_file(const char* name) {
    return ::strcasecmp(name, "win.ini") == 0 || ::strcasecmp(name, "system.ini") == 0;
}

class Watcher {
public:
    Watcher(std::filesystem::path windir, XIdle& x, std::ostream& err)
        : m_windir(std::move(windir)), m_x(x), m_cover(x.display()), m_err(err) {}

    int run();

private:
    void watch_folder();
    void read_inotify();
    void reload();
    void say(const std::string& line) { m_err << "brivel-desktop: " << line << "\n" << std::flush; }

    void handle_x();
    void handle_signals();
    void start(bool forced);
    bool launch();
    void saver_ended(const SaverEnd& end);
    void hold_until_shown();
    void release_hold();
    bool active() const { return m_saver.has_value() || m_restart_at.has_value(); }
    void tell_active();
    bool set_active(bool wanted);
    std::optional<Clock::time_point> deadline() const;
    void on_time(Clock::time_point now);

    std::filesystem::path m_windir;
    XIdle& m_x;
    Cover m_cover;
    std::ostream& m_err;
    std::unique_ptr<ScreenSaverBus> m_bus;
    UniqueFd m_signals;
    UniqueFd m_inotify;
    WatchSettings m_settings;
    bool m_read_once = false;
    std::string m_said_problems;

    std::optional<SaverProcess> m_saver;
    std::filesystem::path m_program;  // of the run in progress
    bool m_protected = false;
    RestartPause m_pause;
    std::optional<Clock::time_point> m_restart_at;
    std::optional<Clock::time_point> m_grab_retry_at;
    std::optional<Clock::time_point> m_hold_until;  // the cover holds the grabs for a new saver
    bool m_told_active = false;
    bool m_stop = false;
};

void Watcher::watch_folder() {
    std::error_code ec;
    if (!std::filesystem::is_directory(m_windir, ec)) {
        std::filesystem::create_directories(m_windir.parent_path(), ec);
        ::mkdir(m_windir.c_str(), 0700);
    }
    // The files are replaced by a rename, so it is the folder that is
    // watched, not the files.
    constexpr uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(m_inotify.get(), m_windir.c_str(), mask) < 0)
        say("cannot watch " + m_windir.string() + " (" + std::strerror(errno) +
            "); settings changes take effect when the watcher starts again");
}

void Watcher::read_inotify() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false, folder_gone = false;
    ssize_t n;
    while ((n = ::read(m_inotify.get(), buffer, sizeof buffer)) > 0)
        for (char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) folder_gone = true;
            if (e->len > 0 && is_settings_file(e->name)) changed = true;
            p += sizeof(inotify_event) + e->len;
        }
    if (folder_gone) watch_folder();
    if (changed || folder_gone) reload();
}

void Watcher::reload() {
    std::vector<std::string> problems;
    WatchSettings next = read_watch_settings(m_windir, problems);
    std::string text;
    for (const std::string& p : problems) text += "brivel-desktop: " + p + "\n";
    // Said when it changes, not at every edit of the files.
    if (text != m_said_problems) m_err << text << std::flush;
    m_said_problems = text;
    const bool count_changed =
        !m_read_once || next.enabled() != m_settings.enabled() || next.delay_seconds != m_settings.delay_seconds;
    m_settings = std::move(next);
    m_read_once = true;
    if (!count_changed) return;
    m_x.set_delay(m_settings.enabled() ? m_settings.delay_seconds : std::nullopt);
    // The server may already count itself as saving (forced while nothing
    // was chosen, or idle past a longer delay): it would not tell again
    // until the next input, so the count starts from the change.
    m_x.reset_idle();
}

void Watcher::start(bool forced) {
    if (active() || !m_settings.enabled()) return;
    // An inhibit holds off idleness, not a request made on purpose.
    if (!forced && m_bus && m_bus->inhibited()) return;
    std::vector<std::string> problems;
    m_program = m_settings.saver;
    m_protected = saver_protected(m_windir, m_program, problems);
    for (const std::string& p : problems) say(p);
    if (m_protected) m_cover.show();
    if (!launch()) {
        m_cover.hide();
        m_x.reset_idle();
    }
    tell_active();
}

bool Watcher::launch() {
    m_restart_at.reset();
    m_saver.emplace(m_program);
    if (m_saver->started()) return true;
    say("cannot start " + m_program.string() + " (" + std::strerror(errno) + ")");
    m_saver.reset();
    return false;
}

void Watcher::saver_ended(const SaverEnd& end) {
    const Clock::duration ran = Clock::now() - m_saver->started_at();
    m_saver.reset();
    if (end.by_signal && m_protected) {
        // The saver's window is gone and the cover beneath it shows: keep
        // it on top and the input away from the desktop until a new
        // saver runs.
        release_hold();
        m_cover.raise();
        if (!m_cover.grab()) m_grab_retry_at = Clock::now() + GRAB_RETRY;
        const milliseconds pause = m_pause.after_crash(ran);
        char when[64] = "";
        if (pause.count() > 0) std::snprintf(when, sizeof when, " in %.2f s", pause.count() / 1000.0);
        say("the saver " + m_program.string() + " ended by " + end.describe() +
            "; the screen stays covered, and it starts again" + when);
        m_restart_at = Clock::now() + pause;
        on_time(Clock::now());
        return;
    }
    if (end.by_signal || end.code != 0) say("the saver " + m_program.string() + " ended with " + end.describe());
    release_hold();
    m_grab_retry_at.reset();
    m_cover.hide();
    m_pause.reset();
    m_x.reset_idle();
    tell_active();
}

// The new saver cannot take the grabs while the cover holds them, and it
// tries again four times a second; the cover keeps them until the saver's
// window shows, so that input meanwhile reaches neither the desktop nor
// any other program.
void Watcher::hold_until_shown() {
    m_hold_until = Clock::now() + LONGEST_HOLD;
    XSelectInput(m_x.display(), DefaultRootWindow(m_x.display()), StructureNotifyMask | SubstructureNotifyMask);
    XFlush(m_x.display());
}

void Watcher::release_hold() {
    if (!m_hold_until) return;
    m_hold_until.reset();
    m_grab_retry_at.reset();
    m_cover.release();
    // Only the screen's size again: every window that moves on the desktop
    // would wake the watcher.
    XSelectInput(m_x.display(), DefaultRootWindow(m_x.display()), StructureNotifyMask);
    XFlush(m_x.display());
}

void Watcher::tell_active() {
    if (active() == m_told_active) return;
    m_told_active = active();
    if (m_bus) m_bus->emit_active_changed(m_told_active);
}

bool Watcher::set_active(bool wanted) {
    if (wanted) {
        start(true);
        return active();
    }
    // Ending a protected saver from the bus would get past its password.
    if (!m_saver || m_protected) return !active();
    m_saver->terminate();
    return true;
}

void Watcher::handle_x() {
    Display* display = m_x.display();
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (const auto notify = m_x.notify_of(event)) {
            if (notify->on) start(notify->forced);
            continue;
        }
        m_cover.handle(event);
        if (event.type == MapNotify && m_hold_until && m_saver && event.xmap.override_redirect &&
            event.xmap.window != m_cover.window())
            release_hold();
    }
}

void Watcher::handle_signals() {
    signalfd_siginfo info;
    while (::read(m_signals.get(), &info, sizeof info) == sizeof info) {
        if (info.ssi_signo == SIGCHLD) {
            if (m_saver)
                if (const std::optional<SaverEnd> end = m_saver->reap()) saver_ended(*end);
        } else {
            m_stop = true;
        }
    }
}

std::optional<Clock::time_point> Watcher::deadline() const {
    std::optional<Clock::time_point> at;
    for (const auto& t : {m_restart_at, m_grab_retry_at, m_hold_until, m_bus ? m_bus->deadline() : std::nullopt})
        if (t && (!at || *t < *at)) at = t;
    return at;
}

void Watcher::on_time(Clock::time_point now) {
    if (m_grab_retry_at && *m_grab_retry_at <= now) {
        m_grab_retry_at.reset();
        if (!m_cover.grab() && (!m_saver || m_hold_until)) m_grab_retry_at = now + GRAB_RETRY;
    }
    if (m_restart_at && *m_restart_at <= now) {
        if (launch())
            hold_until_shown();
        else
            m_restart_at = now + RestartPause::LONGEST;
    }
    if (m_hold_until && *m_hold_until <= now) release_hold();
}

int Watcher::run() {
    m_signals = signal_fd();
    m_inotify = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_signals || !m_inotify) {
        say(std::string("cannot wait for events (") + std::strerror(errno) + ")");
        return FAILED;
    }
    watch_folder();
    reload();
    BusHooks hooks;
    hooks.active = [this] { return active(); };
    hooks.set_active = [this](bool wanted) { return set_active(wanted); };
    hooks.user_activity = [this] { m_x.reset_idle(); };
    // The count starts anew when the last inhibit ends, as after input.
    hooks.inhibited_changed = [this](bool inhibited) {
        if (!inhibited) m_x.reset_idle();
    };
    m_bus = ScreenSaverBus::open(std::move(hooks), m_err);

    while (!m_stop) {
        handle_x();
        XFlush(m_x.display());
        std::vector<pollfd> fds = {{m_x.fd(), POLLIN, 0}, {m_signals.get(), POLLIN, 0}, {m_inotify.get(), POLLIN, 0}};
        if (m_bus) fds.push_back({m_bus->fd(), m_bus->events(), 0});
        int timeout = -1;
        if (const auto at = deadline()) {
            const auto left = std::chrono::ceil<milliseconds>(*at - Clock::now());
            timeout = static_cast<int>(std::clamp<milliseconds::rep>(left.count(), 0, 60000));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            say(std::string("cannot wait for events (") + std::strerror(errno) + ")");
            return FAILED;
        }
        if (fds[1].revents) handle_signals();
        if (fds[2].revents) read_inotify();
        if (m_bus && !m_bus->process(m_err)) m_bus.reset();
        on_time(Clock::now());
    }
    m_cover.hide();
    m_x.restore();
    return 0;
}

}  // namespace

int run_watch(const std::filesystem::path& windir, std::ostream& err) {
    std::string error;
    bool no_server = false;
    const std::unique_ptr<XIdle> x = XIdle::open(error, no_server);
    if (!x) {
        err << "brivel-desktop: " << error << "\n";
        return no_server ? NO_X_SERVER : FAILED;
    }
    display_for_errors = x->name().c_str();
    XSetErrorHandler(ignore_x_error);
    XSetIOErrorHandler(x_connection_lost);
    const WatchLock lock(x->name(), err);
    if (lock.result() == WatchLock::TAKEN_BY_OTHER) {
        err << "brivel-desktop: a watcher already runs on the display " << x->name() << "\n";
        return FAILED;
    }
    return Watcher(windir, *x, err).run();
}

}  // namespace rt::desktop
