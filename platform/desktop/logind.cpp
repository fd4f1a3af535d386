// The watcher's side of logind (see logind.h).
#include "desktop/logind.h"

#include "kernel/environment.h"
#include "kernel/say.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>

namespace rt::desktop {

namespace {

// Ties the watcher to logind over the system bus: the session's Lock and Unlock and the coming of
// sleep reach the watcher's hooks. open() subscribes to the signals, takes an inhibitor that
// delays sleep and finds the session; fd(), events() and deadline() then give an event loop what
// to poll for, and process() runs the static handlers. m_sleep holds the inhibitor between them: a
// coming sleep gives it a time limit, tell_state() tells it when the screen is covered, and waking
// takes a new inhibitor.
constexpr const char* LOGIND = "org.freedesktop.login1";
constexpr const char* MANAGER_PATH = "/org/freedesktop/login1";
constexpr const char* MANAGER = "org.freedesktop.login1.Manager";
constexpr const char* SESSION = "org.freedesktop.login1.Session";
// What logind holds sleep for by default (InhibitDelayMaxSec), when it
// does not say.
constexpr std::chrono::seconds DEFAULT_DELAY_LIMIT{5};

// Takes sd-bus's negative results as well as a plain errno.
std::string errno_text(int r) {
    return std::strerror(r < 0 ? -r : r);
}

}  // namespace

std::unique_ptr<Logind> Logind::open(LogindHooks hooks, std::ostream& err) {
    // On the heap from the start, as the handlers below are given its address, which stays the
    // same when the unique_ptr is moved to the caller.
    std::unique_ptr<Logind> logind(new Logind(std::move(hooks)));
    if (const int r = sd_bus_open_system(&logind->m_bus); r < 0) {
        rt::say(err, "no system bus (" + errno_text(r) +
                         "); the screen is locked neither before sleep nor on the session's Lock");
        return nullptr;
    }
    // A failure here is kept in `r` and judged only below; it also skips the session's matches, so
    // it is not overwritten.
    int r = sd_bus_match_signal(logind->m_bus, &logind->m_slots[0], LOGIND, MANAGER_PATH, MANAGER, "PrepareForSleep",
                                on_prepare_for_sleep, logind.get());
    logind->take_inhibitor();
    logind->m_session = logind->find_session();
    // These matches name the session's object path, so other sessions' Lock and Unlock do not
    // arrive here.
    if (r >= 0 && !logind->m_session.empty()) {
        r = sd_bus_match_signal(logind->m_bus, &logind->m_slots[1], LOGIND, logind->m_session.c_str(), SESSION, "Lock",
                                on_lock, logind.get());
        if (r >= 0)
            r = sd_bus_match_signal(logind->m_bus, &logind->m_slots[2], LOGIND, logind->m_session.c_str(), SESSION,
                                    "Unlock", on_unlock, logind.get());
    }
    // Gives up when a subscription failed or when there is neither inhibitor nor session. With one
    // of the two the rest still works, and the lines below say what is missing.
    if (r < 0 || (!logind->m_sleep.holds() && logind->m_session.empty())) {
        rt::say(err, "no logind on the system bus (" + (r < 0 ? errno_text(r) : logind->m_problem) +
                         "); the screen is locked neither before sleep nor on the session's Lock");
        return nullptr;
    }
    if (logind->m_session.empty())
        rt::say(err, "logind knows no session of the watcher's (" + logind->m_problem +
                         "); the session's Lock does not reach it");
    else if (!logind->m_sleep.holds())
        rt::say(err, "logind gave no sleep inhibitor (" + logind->m_problem + "); the screen is not locked before sleep");
    return logind;
}

Logind::~Logind() {
    // Takes back a hint that still says locked. The call waits for its answer, unlike the one in
    // tell_state(), as the bus closes right after.
    if (m_told_locked == true && !m_session.empty())
        sd_bus_call_method(m_bus, LOGIND, m_session.c_str(), SESSION, "SetLockedHint", nullptr, nullptr, "b", 0);
    for (sd_bus_slot* slot : m_slots) sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(m_bus);
}

// Asks by this process's pid first and then by XDG_SESSION_ID, since a process run by the user's
// service manager belongs to no session by its pid. Empty when both fail, with logind's message,
// if it gave one, in m_problem.
std::string Logind::find_session() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    std::string found;
    if (sd_bus_call_method(m_bus, LOGIND, MANAGER_PATH, MANAGER, "GetSessionByPID", &error, &reply, "u",
                           static_cast<uint32_t>(::getpid())) >= 0 &&
        sd_bus_message_read(reply, "o", &path) >= 0)
        found = path;
    // `path` points into the reply, so `found` has its copy before the reply is released.
    if (found.empty() && error.message) m_problem = error.message;
    sd_bus_error_free(&error);
    // The unref returns null, which readies `reply` for the second call.
    reply = sd_bus_message_unref(reply);
    const std::optional<std::string> id = environment::value(environment::XDG_SESSION_ID);
    if (found.empty() && id) {
        if (sd_bus_call_method(m_bus, LOGIND, MANAGER_PATH, MANAGER, "GetSession", &error, &reply, "s", id->c_str()) >=
                0 &&
            sd_bus_message_read(reply, "o", &path) >= 0)
            found = path;
        if (found.empty() && error.message) m_problem = error.message;
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
    }
    return found;
}

// A "delay" inhibitor postpones sleep for a limited time instead of forbidding it, and lasts until
// its last descriptor is closed. The copy is therefore close-on-exec: a program started by the
// watcher would otherwise keep the hold open too.
void Logind::take_inhibitor() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int fd = -1;
    if (sd_bus_call_method(m_bus, LOGIND, MANAGER_PATH, MANAGER, "Inhibit", &error, &reply, "ssss", "sleep",
                           "Brivel Saver", "lock the screen before sleep", "delay") >= 0 &&
        sd_bus_message_read(reply, "h", &fd) >= 0)
        // The reply owns its descriptor: the hold is a copy of its own.
        m_sleep.hold(UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 3)));
    else if (error.message)
        m_problem = error.message;
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
}

// logind answers in microseconds, so 5000000 is 5 s; a failed call or a zero falls back to the
// default.
Logind::Clock::duration Logind::delay_limit() {
    uint64_t usec = 0;
    if (sd_bus_get_property_trivial(m_bus, LOGIND, MANAGER_PATH, MANAGER, "InhibitDelayMaxUSec", nullptr, 't',
                                    &usec) < 0 ||
        usec == 0)
        return DEFAULT_DELAY_LIMIT;
    return std::chrono::microseconds(usec);
}

int Logind::fd() const {
    return sd_bus_get_fd(m_bus);
}

short Logind::events() const {
    const int e = sd_bus_get_events(m_bus);
    // On an error it still asks for input, so that the loop goes on polling the descriptor.
    return static_cast<short>(e < 0 ? POLLIN : e);
}

std::optional<Logind::Clock::time_point> Logind::deadline() const {
    std::optional<Clock::time_point> at = m_sleep.deadline();
    uint64_t usec = 0;
    // The time is absolute, and UINT64_MAX means that sd-bus waits for nothing. A 0 becomes a
    // moment long past, so the loop calls process() at once.
    if (sd_bus_get_timeout(m_bus, &usec) >= 0 && usec != UINT64_MAX) {
        // sd-bus counts on CLOCK_MONOTONIC, as steady_clock does on Linux.
        const Clock::time_point bus{std::chrono::microseconds(usec)};
        // The earlier of the two wins; either may be absent.
        if (!at || bus < *at) at = bus;
    }
    return at;
}

bool Logind::process(std::ostream& err) {
    int r;
    // One call handles at most one message. Stopping before 0 could leave messages already read in
    // the queue, where polling the socket does not show them.
    while ((r = sd_bus_process(m_bus, nullptr)) > 0) {
    }
    if (r >= 0) return true;
    rt::say(err, "lost the system bus (" + errno_text(r) +
                     "); the screen is locked neither before sleep nor on the session's Lock");
    // With the bus gone no PrepareForSleep can report the waking, so it is done here.
    m_sleep.woke();
    return false;
}

void Logind::tell_state(bool locked, bool covering) {
    // Comes before the early return, as the cover may go up without a change of the lock:
    // tell_state(true, false) and then tell_state(true, true) send one hint, but the second call
    // still reports the cover.
    if (covering) m_sleep.covered();
    if (m_told_locked == locked || m_session.empty()) return;
    m_told_locked = locked;
    // Not waited for: a logind without the call answers an error that
    // changes nothing.
    sd_bus_call_method_async(m_bus, nullptr, LOGIND, m_session.c_str(), SESSION, "SetLockedHint", nullptr, nullptr,
                             "b", int(locked));
}

int Logind::on_lock(sd_bus_message*, void* self, sd_bus_error*) {
    // The hook's answer matters only before sleep, in on_prepare_for_sleep(); here it is dropped.
    static_cast<Logind*>(self)->m_hooks.lock();
    return 0;
}

int Logind::on_unlock(sd_bus_message*, void* self, sd_bus_error*) {
    static_cast<Logind*>(self)->m_hooks.unlock();
    return 0;
}

// logind sends this twice for each sleep: true before it and false after waking.
int Logind::on_prepare_for_sleep(sd_bus_message* m, void* self, sd_bus_error*) {
    auto* logind = static_cast<Logind*>(self);
    int sleeping = 0;
    if (sd_bus_message_read(m, "b", &sleeping) < 0) return 0;
    if (!sleeping) {
        logind->m_sleep.woke();
        // The earlier hold was for the sleep that is now over; the next one needs its own.
        logind->take_inhibitor();
        return 0;
    }
    // Set before the lock hook runs, so the time the hook takes counts against the limit: at 100 s
    // with a limit of 5 s, it is 105 s however long locking takes.
    const Clock::time_point limit = Clock::now() + logind->delay_limit();
    // Before the hook, so that covered() finds the sleep already announced.
    logind->m_sleep.sleeping(limit);
    // Nothing to wait for when no saver could start.
    if (!logind->m_hooks.lock()) logind->m_sleep.covered();
    return 0;
}

}  // namespace rt::desktop
