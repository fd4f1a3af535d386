// The watcher's loop (see watcher.h).
#include "desktop/watcher.h"

#include "desktop/lock_guesses.h"
#include "desktop/restart_pause.h"
#include "desktop/saver_end.h"
#include "desktop/saver_lock.h"
#include "desktop/saver_process.h"
#include "desktop/screensaver_bus.h"
#include "desktop/unique_fd.h"
#include "desktop/watch_display.h"
#include "desktop/watch_lock.h"
#include "desktop/watch_settings.h"
#include "kernel/say.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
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
// How long a saver that opened the desk has to end by itself.
constexpr std::chrono::seconds AFTER_UNLOCK{2};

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

std::string seconds_text(milliseconds pause) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", pause.count() / 1000.0);
    return text;
}

class Watcher {
public:
    Watcher(std::filesystem::path windir, WatchDisplay& display, std::ostream& err)
        : m_windir(std::move(windir)),
          m_idle(*display.idle),
          m_err(err),
          m_lock_owned(display.make_lock([this](const std::string& line) { say(line); },
                                         [this](const lock::InputMessage& m) {
                                             if (m_saver) m_saver->send(m);
                                         })),
          m_lock(*m_lock_owned) {}

    int run();

private:
    void watch_folder();
    void read_inotify();
    void reload();
    void say(const std::string& line) { rt::say(m_err, line); }

    bool handle_idle();
    void handle_signals();
    void handle_reports();
    void start(bool forced);
    bool settings_safe();
    void launch();
    void saver_ended(const ProgramEnd& end);
    void refused();
    void unlock(bool count_anew = true);
    bool active() const { return m_lock.shown(); }
    void tell_active();
    bool set_active(bool wanted);
    std::optional<Clock::time_point> deadline() const;
    void on_time(Clock::time_point now);

    std::filesystem::path m_windir;
    IdleSource& m_idle;
    std::ostream& m_err;
    std::unique_ptr<SaverLock> m_lock_owned;
    SaverLock& m_lock;
    std::unique_ptr<ScreenSaverBus> m_bus;
    UniqueFd m_signals;
    UniqueFd m_inotify;
    WatchSettings m_settings;
    bool m_read_once = false;
    std::string m_said_problems;
    std::string m_said_unsafe;

    std::optional<SaverProcess> m_saver;
    std::filesystem::path m_program;  // of the lock in progress
    bool m_protected = false;         // as judged when the lock started
    bool m_saver_done = false;        // it opened the desk, or was ended on purpose
    LockGuesses m_guesses;
    RestartPause m_pause;
    std::optional<Clock::time_point> m_restart_at;
    std::optional<Clock::time_point> m_kill_at;       // the saver that opened the desk
    std::optional<Clock::time_point> m_reconnect_at;  // the idle connection, refused
    std::optional<Clock::time_point> m_refused_since;
    bool m_told_idle_cut = false;
    bool m_told_refusal = false;  // since the settings last changed
    bool m_told_active = false;
    bool m_stop = false;
    int m_result = 0;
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
    // A saver that refused the display is tried again after any change.
    const bool after_refusal = std::exchange(m_told_refusal, false);
    std::string text;
    for (const std::string& p : problems) text += rt::said(p);
    // Said when it changes, not at every edit of the files.
    if (text != m_said_problems) m_err << text << std::flush;
    m_said_problems = text;
    const bool count_changed =
        !m_read_once || next.enabled() != m_settings.enabled() || next.delay_seconds != m_settings.delay_seconds;
    m_settings = std::move(next);
    m_read_once = true;
    if (!count_changed) {
        if (after_refusal) m_idle.reset_idle();
        return;
    }
    m_idle.set_delay(m_settings.enabled() ? m_settings.delay_seconds : std::nullopt);
    // The server may already count itself as saving (forced while nothing
    // was chosen, or idle past a longer delay): it would not tell again
    // until the next input, so the count starts from the change.
    m_idle.reset_idle();
}

bool Watcher::settings_safe() {
    const Result<void> owned = settings_owned_by_user(m_windir);
    if (owned) {
        m_said_unsafe.clear();
        return true;
    }
    if (owned.why() != m_said_unsafe) say(owned.why());
    m_said_unsafe = owned.why();
    return false;
}

void Watcher::start(bool forced) {
    if (active() || m_saver || !m_settings.enabled()) return;
    // An inhibit holds off idleness, not a request made on purpose.
    if (!forced && m_bus && m_bus->inhibited()) return;
    if (!settings_safe()) {
        m_idle.reset_idle();
        return;
    }
    // A saver that cannot be run at all locks nothing: the screen would
    // stay black with nothing to unlock it.
    if (::access(m_settings.saver.c_str(), X_OK) != 0) {
        say("cannot start " + m_settings.saver.string() + " (" + std::strerror(errno) + ")");
        m_idle.reset_idle();
        return;
    }
    std::vector<std::string> problems;
    m_program = m_settings.saver;
    m_protected = saver_protected(m_windir, m_program, problems);
    for (const std::string& p : problems) say(p);
    if (!m_lock.show()) {
        say("cannot cover the screen: " + m_idle.what() + " refused the watcher's connections");
        m_idle.reset_idle();
        return;
    }
    m_guesses.reset();
    m_pause.reset();
    launch();
    tell_active();
}

void Watcher::launch() {
    m_restart_at.reset();
    const Clock::time_point now = Clock::now();
    // Checked at each start: what runs on a locked screen is the user's
    // choice alone.
    if (!settings_safe()) {
        m_restart_at = now + RestartPause::LONGEST;
        return;
    }
    SaverStart start{m_program, std::nullopt, m_guesses.tries(), m_guesses.wait_ms(now)};
    if (!m_lock.prepare_saver(start)) {
        m_restart_at = now + RestartPause::FIRST;
        return;
    }
    // What the grabs brought while no saver ran (read into the queue by
    // the round trips of making the window, or not read yet) is no input
    // for this one: it goes now, to no one.
    m_lock.dispatch();
    m_saver_done = false;
    Result<SaverProcess> saver = SaverProcess::start(start);
    if (saver) {
        m_saver.emplace(std::move(*saver));
        return;
    }
    const std::string why = saver.why();
    m_lock.drop_saver();
    const milliseconds pause = m_pause.after_crash(Clock::duration::zero());
    say("cannot start " + m_program.string() + " (" + why + "); the screen stays locked, and it starts again in " +
        seconds_text(pause));
    m_lock.set_line("The screen saver cannot start (" + why + "); trying again every " + seconds_text(pause) +
                    ". To end the lock from another terminal: kill " + std::to_string(::getpid()));
    m_restart_at = now + pause;
}

void Watcher::saver_ended(const ProgramEnd& end) {
    const Clock::duration ran = Clock::now() - m_saver->started_at();
    const bool was_ready = m_saver->ready();
    m_saver.reset();
    m_kill_at.reset();
    m_lock.drop_saver();
    switch (after_saver_end(end, was_ready, m_saver_done, active())) {
        case AfterSaver::nothing:
            if (!m_saver_done && !end.succeeded())
                say("the saver " + m_program.string() + " ended with " + end.describe());
            m_saver_done = false;
            return;
        case AfterSaver::refused:
            refused();
            return;
        case AfterSaver::restart:
            break;
    }
    // No end but a proven unlock opens the desk: the cover stays, and the
    // saver starts again.
    const milliseconds pause = m_pause.after_crash(ran);
    const std::string how = end.by_signal() ? "by " + end.describe() : "with " + end.describe();
    say("the saver " + m_program.string() + " ended " + how + (was_ready ? "" : " before it was ready") +
        "; the screen stays locked, and it starts again" + (pause.count() > 0 ? " in " + seconds_text(pause) : ""));
    if (!was_ready)
        m_lock.set_line("The screen saver cannot start (" + end.describe() + "); trying again every " +
                        seconds_text(std::max(pause, RestartPause::FIRST)) +
                        ". To end the lock from another terminal: kill " + std::to_string(::getpid()));
    m_restart_at = Clock::now() + pause;
    on_time(Clock::now());
}

// The saver said why in its own line; the watcher says once, until the
// settings change, that it is not started again. Nothing was locked by
// it, so the lock goes; the count is not started anew, so that the
// display tells again only after input and another idle delay (or a
// settings change starts the count again).
void Watcher::refused() {
    if (!m_told_refusal)
        say("the saver " + m_program.string() + " cannot lock the screen on " + m_idle.what() +
            " (it ended with exit code " + std::to_string(CANNOT_LOCK) +
            " before it was ready); not started again until the settings change or the next idle");
    m_told_refusal = true;
    unlock(false);
}

void Watcher::unlock(bool count_anew) {
    m_lock.hide();
    m_restart_at.reset();
    m_pause.reset();
    m_guesses.reset();
    if (m_saver) {
        m_saver_done = true;
        m_kill_at = Clock::now() + AFTER_UNLOCK;
    }
    if (count_anew) m_idle.reset_idle();
    tell_active();
}

void Watcher::handle_reports() {
    if (!m_saver) return;
    for (const lock::Report report : m_saver->read_reports()) {
        if (m_saver_done) break;
        switch (report) {
            case lock::Report::ready:
                m_lock.set_line("");
                break;
            case lock::Report::wrong_password:
                m_guesses.wrong(Clock::now());
                break;
            case lock::Report::unlocked:
            case lock::Report::closed:
                if (opens_desk(report, m_protected)) {
                    unlock();
                    return;
                }
                say("the saver " + m_program.string() +
                    " said input closed it, but it was started with password protection; the screen stays locked");
                break;
            default:
                break;
        }
    }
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
    if (!active()) return true;
    // Ending a protected saver from the bus would get past its password.
    if (m_protected) return false;
    if (m_saver) m_saver->terminate();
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
            if (m_saver)
                if (const std::optional<ProgramEnd> end = m_saver->reap()) saver_ended(*end);
        } else {
            m_stop = true;
        }
    }
}

std::optional<Clock::time_point> Watcher::deadline() const {
    std::optional<Clock::time_point> at;
    const std::optional<Clock::time_point> saver =
        m_saver && !m_saver_done ? std::optional(m_saver->deadline()) : std::nullopt;
    for (const auto& t :
         {m_restart_at, m_kill_at, m_reconnect_at, saver, m_lock.deadline(), m_bus ? m_bus->deadline() : std::nullopt})
        if (t && (!at || *t < *at)) at = t;
    return at;
}

void Watcher::on_time(Clock::time_point now) {
    m_lock.on_time(now);
    if (m_saver && !m_saver_done)
        if (const std::optional<std::string> why = m_saver->on_time(now))
            say("the saver " + m_program.string() + " is killed: " + *why);
    if (m_kill_at && *m_kill_at <= now) {
        m_kill_at.reset();
        if (m_saver) m_saver->kill();
    }
    if (m_restart_at && *m_restart_at <= now && !m_saver) launch();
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
    m_inotify = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_signals || !m_inotify) {
        say(std::string("cannot wait for events (") + std::strerror(errno) + ")");
        return FAILED;
    }
    for (const std::string& warning : m_idle.warnings()) say(warning);
    watch_folder();
    reload();
    BusHooks hooks;
    hooks.active = [this] { return active(); };
    hooks.set_active = [this](bool wanted) { return set_active(wanted); };
    hooks.user_activity = [this] { m_idle.reset_idle(); };
    // The count starts anew when the last inhibit ends, as after input.
    hooks.inhibited_changed = [this](bool inhibited) {
        if (!inhibited) m_idle.reset_idle();
    };
    m_bus = ScreenSaverBus::open(std::move(hooks), m_err);

    while (!m_stop) {
        if (!m_reconnect_at && !handle_idle()) {
            if (!m_told_idle_cut)
                say("the watcher's idle connection to " + m_idle.what() + " ended; it is opened again");
            m_told_idle_cut = true;
            m_reconnect_at = Clock::now();
        }
        m_lock.dispatch();
        if (m_lock.saver_place_lost() && m_saver && !m_saver_done) {
            say("the saver's window went with its cover; the saver is killed and started again");
            m_saver->kill();
        }
        if (!m_reconnect_at) m_idle.flush();
        std::vector<pollfd> fds = {{m_signals.get(), POLLIN, 0}, {m_inotify.get(), POLLIN, 0}};
        if (!m_reconnect_at) fds.push_back({m_idle.fd(), POLLIN, 0});
        for (int fd : m_lock.fds()) fds.push_back({fd, POLLIN, 0});
        if (m_saver && m_saver->channel() >= 0) fds.push_back({m_saver->channel(), POLLIN, 0});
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
        handle_reports();
        if (fds[0].revents) handle_signals();
        if (fds[1].revents) read_inotify();
        if (m_bus && !m_bus->process(m_err)) m_bus.reset();
        on_time(Clock::now());
    }
    // Ended on purpose, from another terminal or the session: the lock
    // goes with the watcher, and so does the saver.
    m_saver.reset();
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
