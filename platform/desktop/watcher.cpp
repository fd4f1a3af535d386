// The watcher's loop (see watcher.h).
#include "desktop/watcher.h"

#include "desktop/watch_lock.h"
#include "desktop/watcher_loop.h"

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

using Clock = Watcher::Clock;
using std::chrono::milliseconds;

constexpr int FAILED = 1;
// How long the idle connection may stay refused before the watcher gives
// up on the display (when it holds no lock: a lock is never dropped so).
constexpr milliseconds IDLE_RETRY{100};
// Counted from the first refused attempt, so at one attempt every 100 ms this allows about fifty
// before the watcher ends.
constexpr std::chrono::seconds IDLE_GIVE_UP{5};

// The signals the loop reads, blocked so that they wait for it.
UniqueFd signal_fd() {
    // A signalfd delivers only what is blocked; left unblocked, SIGTERM would end the process
    // before run() could take the lock down. SIGPIPE is ignored so that a write to a closed pipe
    // or socket returns an error and does not kill the watcher.
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return UniqueFd(::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC));
}

}  // namespace

// Whether the idle connection still works.
bool Watcher::handle_idle() {
    std::vector<IdleSource::Notice> notices;
    // Notices are acted on even when read() reports the connection broken, so those that came
    // before the break are not lost.
    const bool working = m_idle.read(notices);
    for (const IdleSource::Notice& notice : notices) start(notice.forced);
    return working;
}

void Watcher::handle_signals() {
    // The descriptor does not block, so the loop takes every waiting signal and stops at the first
    // read that comes back short.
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

// The earliest of all the timers, or none. While a reconnect is pending the idle source's own
// deadline is left out, as on_time() does not serve it then; once past, it would make each poll
// return at once.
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
            // The first refusal fixes the start of the five seconds and later ones leave it alone;
            // a successful reconnect clears it. With a lock that holds the display, the attempts
            // go on without end.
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
    // The watch is set before the settings are read, so that a change made in between still shows
    // up as news and is not missed.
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
        // Zero while no lock is shown, as tell_active() clears the starting time then.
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
            // A retry time of now makes the poll below return at once, and on_time() then tries
            // the first reconnect in this same round.
            m_reconnect_at = Clock::now();
        }
        m_lock.dispatch();
        if (m_lock.saver_place_lost()) m_run.place_lost();
        // Requests made so far are sent before the poll; kept in a buffer, they would wait there
        // as long as the loop sleeps.
        if (!m_reconnect_at) m_idle.flush();
        // The signals and the folder must stay at places 0 and 1, where they are looked up after
        // the poll. The others only wake the loop, and their owners are asked every round.
        std::vector<pollfd> fds = {{m_signals.get(), POLLIN, 0}, {m_folder.fd(), POLLIN, 0}};
        if (!m_reconnect_at) fds.push_back({m_idle.fd(), POLLIN, 0});
        for (int fd : m_lock.fds()) fds.push_back({fd, POLLIN, 0});
        if (m_run.channel() >= 0) fds.push_back({m_run.channel(), POLLIN, 0});
        if (m_bus) fds.push_back({m_bus->fd(), m_bus->events(), 0});
        if (m_logind) fds.push_back({m_logind->fd(), m_logind->events(), 0});
        int timeout = -1;
        if (const auto at = deadline()) {
            // Rounded up, so that 0.4 ms left waits 1 ms and does not spin at zero. A deadline
            // already past gives 0, and one further off than a minute gives 60000, after which the
            // loop simply goes round again.
            const auto left = std::chrono::ceil<milliseconds>(*at - Clock::now());
            timeout = static_cast<int>(std::clamp<milliseconds::rep>(left.count(), 0, 60000));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            say(std::string("cannot wait for events (") + std::strerror(errno) + ")");
            return FAILED;
        }
        // Reports come before signals: a saver that reports and exits in the same round has its
        // lock taken down by the report before handle_signals() reaps it.
        if (m_run.read_reports()) unlock();
        if (fds[0].revents) handle_signals();
        if (fds[1].revents)
            if (const std::optional<bool> count_changed = m_folder.read_changes()) settings_read(*count_changed);
        // A bus that fails is dropped and the loop goes on without it; the list of descriptors is
        // built anew each round, so its descriptor is gone from the next poll.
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


int run_watch(const std::filesystem::path& windir, std::ostream& err) {
    Result<WatchDisplay, IdleRefusal> opened = open_watch_display();
    if (!opened) {
        rt::say(err, opened.failure().why);
        return opened.failure().no_display ? NO_DISPLAY : FAILED;
    }
    WatchDisplay& display = *opened;
    // Has to live until run() returns, since the lock goes with its descriptor. UNAVAILABLE is let
    // through: only a lock held by another watcher stops this one.
    const WatchLock lock(display.idle->name(), err);
    if (lock.result() == WatchLock::TAKEN_BY_OTHER) {
        rt::say(err, "a watcher already runs on the display " + display.idle->name());
        return FAILED;
    }
    // The Watcher keeps a reference to the idle source inside `opened`, which therefore must
    // outlive it.
    return Watcher(windir, display, err).run();
}

}  // namespace rt::desktop
