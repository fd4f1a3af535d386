// The watcher's side of logind, on the system bus:
//
//   org.freedesktop.login1.Session, at the watcher's own session (asked
//   with Manager.GetSessionByPID of this process, else GetSession of
//   XDG_SESSION_ID):
//     signal Lock     (`loginctl lock-session`)  the protected saver starts
//     signal Unlock   (`loginctl unlock-session`) ends an unprotected saver
//                     only: a lock ends with the password, never with a
//                     signal that anyone with the rights to send it can send
//     SetLockedHint(b)  told true while a protected saver runs, false after
//   org.freedesktop.login1.Manager:
//     Inhibit("sleep", ..., "delay") -> h   held while the watcher runs
//     signal PrepareForSleep(true)   the protected saver starts; the
//                                    inhibitor goes once it covers the
//                                    screen, or after InhibitDelayMaxUSec
//     signal PrepareForSleep(false)  a new inhibitor is taken
//
// Without a system bus, or without logind on it, open() says so in one
// line and gives null: the watcher runs on without these. The loop waits
// on fd() as on the session bus's.
#pragma once

#include "desktop/sleep_lock.h"

#include <systemd/sd-bus.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace rt::desktop {

struct LogindHooks {
    std::function<bool()> lock;    // the protected saver, now; whether it is up
    std::function<void()> unlock;  // the session's Unlock
};

class Logind {
public:
    using Clock = std::chrono::steady_clock;

    static std::unique_ptr<Logind> open(LogindHooks hooks, std::ostream& err);
    ~Logind();
    Logind(const Logind&) = delete;
    Logind& operator=(const Logind&) = delete;

    int fd() const;
    short events() const;
    std::optional<Clock::time_point> deadline() const;
    // Handles what arrived; false when the bus is gone (said on `err`).
    bool process(std::ostream& err);
    void on_time(Clock::time_point now) { m_sleep.on_time(now); }

    // Whether a protected saver runs (LockedHint), and whether the saver
    // covers the screen (a sleep waiting for it may go on).
    void tell_state(bool locked, bool covering);

private:
    explicit Logind(LogindHooks hooks) : m_hooks(std::move(hooks)) {}
    static int on_lock(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_unlock(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_prepare_for_sleep(sd_bus_message* m, void* self, sd_bus_error* error);

    std::string find_session();
    void take_inhibitor();
    Clock::duration delay_limit();

    LogindHooks m_hooks;
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_slots[3] = {nullptr, nullptr, nullptr};
    std::string m_session;  // its object path; empty: none found
    SleepLock m_sleep;
    std::optional<bool> m_told_locked;
    std::string m_problem;  // the last call's failure, for the one line
};

}  // namespace rt::desktop
