// The watcher's loop (see watcher.h).
#include "desktop/watcher.h"

#include "desktop/logind.h"
#include "desktop/saver_lock.h"
#include "desktop/saver_run.h"
#include "desktop/screensaver_bus.h"
#include "desktop/unique_fd.h"
#include "desktop/watch_display.h"
#include "desktop/watch_lock.h"
#include "desktop/watch_settings.h"
#include "desktop/windows_folder.h"
#include "kernel/say.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace rt::desktop {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int FAILED = 1;
// How long the idle connection may stay refused before the watcher gives
// up on the display (when it holds no lock: a lock is never dropped so).
constexpr milliseconds IDLE_RETRY{100};
constexpr std::chrono::seconds IDLE_GIVE_UP{5};

// The signals the loop reads, blocked so that they wait for it.
UniqueFd signal_fd() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return UniqueFd(::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
}

// The loop over the descriptors: the display's idle notices start the
// saver (saver_run.h keeps it running), the folder's news change the idle
// count, the bus asks and is told, and the signals end savers or the
// watcher.
class Watcher {
public:
    Watcher(std::filesystem::path windir, WatchDisplay& display, std::ostream& err)
        : m_folder(std::move(windir), err),
          m_idle(*display.idle),
          m_err(err),
          m_lock_owned(display.make_lock([this](const std::string& line) { say(line); },
                                         [this](const lock::InputMessage& m) { m_run.send(m); })),
          m_lock(*m_lock_owned),
          m_run(m_lock, [this](const std::string& line) { say(line); }, [this] { return m_folder.safe(); }) {
        m_idle.tell([this](const std::string& line) { say(line); });
    }

    int run();

private:
    void say(const std::string& line) { rt::say(m_err, line); }

    void settings_read(bool count_changed);
    bool handle_idle();
    void handle_signals();
    void start(bool forced);
    std::optional<std::string> lock_now();
    void open_logind();
    void refused();
    void unlock(bool count_anew = true);
    bool active() const { return m_lock.shown(); }
    void tell_active();
    bool set_active(bool wanted);
    std::optional<Clock::time_point> deadline() const;
    void on_time(Clock::time_point now);

    WindowsFolder m_folder;
    IdleSource& m_idle;
    std::ostream& m_err;
    std::unique_ptr<SaverLock> m_lock_owned;
    SaverLock& m_lock;
    std::unique_ptr<ScreenSaverBus> m_bus;
    std::unique_ptr<Logind> m_logind;
    std::optional<Clock::time_point> m_active_since;
    UniqueFd m_signals;
    // Last: a saver still running goes before the rest.
    SaverRun m_run;
    std::optional<Clock::time_point> m_reconnect_at;  // the idle connection, refused
    std::optional<Clock::time_point> m_refused_since;
    bool m_told_idle_cut = false;
    bool m_told_refusal = false;  // since the settings last changed
    bool m_told_active = false;
    bool m_stop = false;
    bool m_locking = false;  // a start asked as a lock: protected, whatever the settings say
    int m_result = 0;
};

void Watcher::settings_read(bool count_changed) {
    // A saver that refused the display is tried again after any change.
    const bool after_refusal = std::exchange(m_told_refusal, false);
    if (!count_changed) {
        if (after_refusal) m_idle.reset_idle();
        return;
    }
    const WatchSettings& settings = m_folder.settings();
    m_idle.set_delay(settings.enabled() ? settings.delay_seconds : std::nullopt);
    // The server may already count itself as saving (forced while nothing
    // was chosen, or idle past a longer delay): it would not tell again
    // until the next input, so the count starts from the change.
    m_idle.reset_idle();
}

void Watcher::start(bool forced) {
    const WatchSettings& settings = m_folder.settings();
    if (active() || m_run.running() || !(settings.enabled() || (m_locking && !settings.saver.empty()))) return;
    // An inhibit holds off idleness, not a request made on purpose.
    if (!forced && m_bus && m_bus->inhibited()) return;
    if (!m_folder.safe()) {
        m_idle.reset_idle();
        return;
    }
    // A saver that cannot be run at all locks nothing: the screen would
    // stay black with nothing to unlock it.
    if (::access(settings.saver.c_str(), X_OK) != 0) {
        say("cannot start " + settings.saver.string() + " (" + std::strerror(errno) + ")");
        m_idle.reset_idle();
        return;
    }
    std::vector<std::string> problems;
    const bool protect = saver_protected(m_folder.path(), settings.saver, problems) || m_locking;
    for (const std::string& p : problems) say(p);
    if (!m_lock.show()) {
        say("cannot cover the screen: " + m_idle.what() + " refused the watcher's connections");
        m_idle.reset_idle();
        return;
    }
    m_run.begin(settings.saver, protect);
    tell_active();
}

// A lock asked for (the bus's Lock, the session's, sleep): the saver
// starts whatever the settings' switch and the inhibits say, and a saver
// that runs unprotected is made to ask for the password. Why not, when not.
std::optional<std::string> Watcher::lock_now() {
    if (!active()) {
        m_run.end();  // one that opened the desk and is still ending
        if (m_folder.settings().saver.empty()) return "no screen saver is chosen (SCRNSAVE.EXE in system.ini)";
        m_locking = true;
        start(true);
        m_locking = false;
        if (!active()) return "the saver could not be started (the watcher said why on its standard error)";
    }
    m_run.require_password();
    return std::nullopt;
}

void Watcher::open_logind() {
    LogindHooks hooks;
    hooks.lock = [this] {
        const std::optional<std::string> refused = lock_now();
        if (refused) say("logind asked for a lock, and none could be had: " + *refused);
        return !refused;
    };
    hooks.unlock = [this] {
        if (!set_active(false)) say("the session's Unlock is passed over: a locked screen opens only with the password");
    };
    m_logind = Logind::open(std::move(hooks), m_err);
}

// The saver said why in its own line; the watcher says once, until the
// settings change, that it is not started again. Nothing was locked by
// it, so the lock goes; the count is not started anew, so that the
// display tells again only after input and another idle delay (or a
// settings change starts the count again).
void Watcher::refused() {
    if (!m_told_refusal)
        say("the saver " + m_run.program().string() + " cannot lock the screen on " + m_idle.what() +
            " (it ended with exit code " + std::to_string(CANNOT_LOCK) +
            " before it was ready); not started again until the settings change or the next idle");
    m_told_refusal = true;
    unlock(false);
}

void Watcher::unlock(bool count_anew) {
    m_lock.hide();
    m_run.desk_opened();
    if (count_anew) m_idle.reset_idle();
    tell_active();
}

void Watcher::tell_active() {
    if (active() == m_told_active) return;
    m_told_active = active();
    m_active_since = m_told_active ? std::optional(Clock::now()) : std::nullopt;
    if (m_bus) m_bus->emit_active_changed(m_told_active);
}

bool Watcher::set_active(bool wanted) {
    if (wanted) {
        start(true);
        return active();
    }
    if (!active()) return true;
    // Ending a protected saver from the bus would get past its password.
    if (m_run.protects()) return false;
    m_run.terminate();
    unlock();
    return true;
}

// Whether the idle connection still works.
bool Watcher::handle_idle() {
    std::vector<IdleSource::Notice> notices;
    const bool working = m_idle.read(notices);
    for (const IdleSource::Notice& notice : notices) start(notice.forced);
    return working;
}

void Watcher::handle_signals() {
    signalfd_siginfo info;
    while (::read(m_signals.get(), &info, sizeof info) == sizeof info) {
        if (info.ssi_signo == SIGCHLD) {
            const std::optional<AfterSaver> after = m_run.reap();
            if (after == AfterSaver::refused) refused();
            if (after == AfterSaver::restart) on_time(Clock::now());
        } else {
            m_stop = true;
        }
    }
}

std::optional<Clock::time_point> Watcher::deadline() const {
    std::optional<Clock::time_point> at;
    for (const auto& t : {m_run.deadline(), m_reconnect_at, m_lock.deadline(), m_bus ? m_bus->deadline() : std::nullopt,
                          m_logind ? m_logind->deadline() : std::nullopt,
                          m_reconnect_at ? std::nullopt : m_idle.deadline()})
        if (t && (!at || *t < *at)) at = t;
    return at;
}

void Watcher::on_time(Clock::time_point now) {
    m_lock.on_time(now);
    m_run.on_time(now);
    if (m_logind) m_logind->on_time(now);
    if (!m_reconnect_at) m_idle.on_time(now);
    if (m_reconnect_at && *m_reconnect_at <= now) {
        m_reconnect_at.reset();
        if (m_idle.reconnect()) {
            m_refused_since.reset();
        } else {
            if (!m_refused_since) m_refused_since = now;
            m_reconnect_at = now + IDLE_RETRY;
            if (now - *m_refused_since >= IDLE_GIVE_UP && (!active() || !m_lock.holds_display())) {
                say("lost " + m_idle.what());
                m_result = FAILED;
                m_stop = true;
            }
        }
    }
}

int Watcher::run() {
    m_signals = signal_fd();
    const bool folder_opened = m_folder.open();
    if (!m_signals || !folder_opened) {
        say(std::string("cannot wait for events (") + std::strerror(errno) + ")");
        return FAILED;
    }
    for (const std::string& warning : m_idle.warnings()) say(warning);
    m_folder.watch();
    settings_read(m_folder.reload());
    BusHooks hooks;
    hooks.active = [this] { return active(); };
    hooks.set_active = [this](bool wanted) { return set_active(wanted); };
    hooks.user_activity = [this] { m_idle.reset_idle(); };
    // The count starts anew when the last inhibit ends, as after input.
    hooks.inhibited_changed = [this](bool inhibited) {
        if (!inhibited) m_idle.reset_idle();
    };
    hooks.lock = [this] { return lock_now(); };
    hooks.covering = [this] { return m_run.saver_ready(); };
    hooks.active_seconds = [this] {
        using std::chrono::seconds;
        return m_active_since ? unsigned(std::chrono::duration_cast<seconds>(Clock::now() - *m_active_since).count()) : 0u;
    };
    hooks.idle_seconds = [this] { return m_idle.idle_seconds(); };
    m_bus = ScreenSaverBus::open(std::move(hooks), m_err);
    open_logind();

    while (!m_stop) {
        if (!m_reconnect_at && !handle_idle()) {
            if (!m_told_idle_cut)
                say("the watcher's idle connection to " + m_idle.what() + " ended; it is opened again");
            m_told_idle_cut = true;
            m_reconnect_at = Clock::now();
        }
        m_lock.dispatch();
        if (m_lock.saver_place_lost()) m_run.place_lost();
        if (!m_reconnect_at) m_idle.flush();
        std::vector<pollfd> fds = {{m_signals.get(), POLLIN, 0}, {m_folder.fd(), POLLIN, 0}};
        if (!m_reconnect_at) fds.push_back({m_idle.fd(), POLLIN, 0});
        for (int fd : m_lock.fds()) fds.push_back({fd, POLLIN, 0});
        if (m_run.channel() >= 0) fds.push_back({m_run.channel(), POLLIN, 0});
        if (m_bus) fds.push_back({m_bus->fd(), m_bus->events(), 0});
        if (m_logind) fds.push_back({m_logind->fd(), m_logind->events(), 0});
        int timeout = -1;
        if (const auto at = deadline()) {
            const auto left = std::chrono::ceil<milliseconds>(*at - Clock::now());
            timeout = static_cast<int>(std::clamp<milliseconds::rep>(left.count(), 0, 60000));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            say(std::string("cannot wait for events (") + std::strerror(errno) + ")");
            return FAILED;
        }
        if (m_run.read_reports()) unlock();
        if (fds[0].revents) handle_signals();
        if (fds[1].revents)
            if (const std::optional<bool> count_changed = m_folder.read_changes()) settings_read(*count_changed);
        if (m_bus && !m_bus->process(m_err)) m_bus.reset();
        if (m_logind && !m_logind->process(m_err)) m_logind.reset();
        if (m_logind) m_logind->tell_state(active() && m_run.protects(), m_run.saver_ready());
        if (m_bus) m_bus->tell_lock(active(), m_run.saver_ready());
        on_time(Clock::now());
    }
    // Ended on purpose, from another terminal or the session: the lock
    // goes with the watcher, and so does the saver.
    m_run.end();
    m_lock.hide();
    m_idle.restore();
    return m_result;
}

}  // namespace

int run_watch(const std::filesystem::path& windir, std::ostream& err) {
    Result<WatchDisplay, IdleRefusal> opened = open_watch_display();
    if (!opened) {
        rt::say(err, opened.failure().why);
        return opened.failure().no_display ? NO_DISPLAY : FAILED;
    }
    WatchDisplay& display = *opened;
    const WatchLock lock(display.idle->name(), err);
    if (lock.result() == WatchLock::TAKEN_BY_OTHER) {
        rt::say(err, "a watcher already runs on the display " + display.idle->name());
        return FAILED;
    }
    return Watcher(windir, display, err).run();
}

}  // namespace rt::desktop
