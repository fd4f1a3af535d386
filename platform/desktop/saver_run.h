// The watcher's running saver, inside the lock that is up: its start and
// its starts again, its reports, the wrong guesses so far, the pause
// before a start again, and the time a saver that opened the desk has to
// end by itself (see watcher.h for what the watcher does around it).
//
// begin() starts the saver of a lock just put up; a saver that could not
// start, or ended (reap(), after SIGCHLD) in a way that keeps the lock,
// starts again at its deadline, after restart_pause.h's pause, with the
// guesses of lock_guesses.h, and the lock shows why none runs meanwhile.
// Only a report of `unlocked`, or `closed` from a saver started
// unprotected, opens the desk (read_reports()); desk_opened() then ends
// the bookkeeping, and the saver is killed unless it ends within two
// seconds. Before each start the settings files must still be the user's
// own (the `safe` hook), or the start waits the longest pause.
#pragma once

#include "desktop/lock_guesses.h"
#include "desktop/restart_pause.h"
#include "desktop/saver_end.h"
#include "desktop/saver_lock.h"
#include "desktop/saver_process.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rt::desktop {

class SaverRun {
public:
    using Clock = std::chrono::steady_clock;
    using Say = std::function<void(const std::string&)>;

    SaverRun(SaverLock& lock, Say say, std::function<bool()> safe)
        : m_lock(lock), m_say(std::move(say)), m_safe(std::move(safe)) {}

    // Starts `program` in the lock just put up, as judged `protect`ed now.
    void begin(std::filesystem::path program, bool protect);
    bool running() const { return m_saver.has_value(); }
    const std::filesystem::path& program() const { return m_program; }
    bool protects() const { return m_protected; }
    // The lock in progress ends only with the password from now on: a
    // saver that runs unprotected is killed and started again at once,
    // told to ask for it (BRIVEL_LOCK_PROTECTED).
    void require_password();
    // Whether a saver runs and has said that it shows.
    bool saver_ready() const { return m_saver && m_saver->ready(); }

    // The saver's channel, to wait on (-1 without one).
    int channel() const { return m_saver ? m_saver->channel() : -1; }
    // The lock's input, to the saver that runs.
    void send(const lock::InputMessage& message) {
        if (m_saver) m_saver->send(message);
    }
    // Reads the saver's reports; true when one opens the desk.
    bool read_reports();
    // How the saver's end is followed, once it ended; nothing while it
    // runs. A restart without a pause is due at once (deadline()).
    std::optional<AfterSaver> reap();
    // The desk is open (or the lock goes): no start again, guesses and
    // pause anew, and a saver that still runs has AFTER_UNLOCK to end.
    void desk_opened();
    // The saver's place went with its cover: it is killed and started again.
    void place_lost();
    // Asks the saver to end (SIGTERM).
    void terminate() {
        if (m_saver) m_saver->terminate();
    }
    // The watcher ends: the saver goes with it.
    void end() { m_saver.reset(); }

    std::optional<Clock::time_point> deadline() const;
    void on_time(Clock::time_point now);

private:
    void launch();
    void say(const std::string& line) const { m_say(line); }

    SaverLock& m_lock;
    Say m_say;
    std::function<bool()> m_safe;
    std::optional<SaverProcess> m_saver;
    std::filesystem::path m_program;  // of the lock in progress
    bool m_protected = false;         // as judged when the lock started
    bool m_done = false;              // it opened the desk, or was ended on purpose
    bool m_restart_now = false;       // killed to start again protected, without a pause
    LockGuesses m_guesses;
    RestartPause m_pause;
    std::optional<Clock::time_point> m_restart_at;
    std::optional<Clock::time_point> m_kill_at;  // the saver that opened the desk
};

}  // namespace rt::desktop
