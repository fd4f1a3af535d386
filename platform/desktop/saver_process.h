// The saver as a child of the watcher, run inside the lock: started with
// "/s" by the launcher (launcher.h: no shell, a process group of its own,
// default signals, only the standard streams and the channel handed on),
// with the watcher's environment plus the lock's variables (lock_wire.h):
// XSCREENSAVER_WINDOW, the window the lock gives it (X11 only); BRIVEL_LOCK_FD, its end
// of the channel; BRIVEL_LOCK_TRIES and BRIVEL_LOCK_WAIT; and
// BRIVEL_LOCK_PROTECTED=1 when the lock ends only with the password.
//
// The channel is watched here: a saver must say `ready` within READY_LIMIT
// of its start, and answer each ping (sent every PING_EVERY) within
// PONG_LIMIT; a saver that does not is killed, with its group, at once.
#pragma once

#include "desktop/launcher.h"
#include "desktop/unique_fd.h"
#include "kernel/lock_wire.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rt::desktop {

struct SaverStart {
    std::filesystem::path program;
    // The X window it draws in (XSCREENSAVER_WINDOW); none on Wayland,
    // where the saver takes the session lock itself and the variable is
    // taken out of its environment.
    std::optional<unsigned long> window;
    int tries = 0;
    uint32_t wait_ms = 0;
    bool password_required = false;
};

class SaverProcess {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds READY_LIMIT{10}, PING_EVERY{5}, PONG_LIMIT{10};

    // The running saver, or why it could not be started (the text of the
    // errno of socketpair, fork or exec).
    static Result<SaverProcess> start(const SaverStart& start);
    // A saver still running when the watcher drops it is killed.
    ~SaverProcess() { m_child.kill_and_wait(); }
    SaverProcess(SaverProcess&&) = default;
    SaverProcess& operator=(SaverProcess&&) = delete;

    pid_t pid() const { return m_child.pid(); }
    Clock::time_point started_at() const { return m_started; }
    bool ready() const { return m_ready; }

    // The channel, to wait on (-1 once the saver closed it).
    int channel() const { return m_channel.get(); }
    // The reports that have arrived (pong and ready are taken here).
    std::vector<lock::Report> read_reports();
    void send(const lock::InputMessage& message);

    // When the next ping or limit is due; what is due at `now`: a ping
    // sent, or the saver killed when it missed a limit (then the reason).
    Clock::time_point deadline() const;
    std::optional<std::string> on_time(Clock::time_point now);

    // How it ended, once it has (without waiting).
    std::optional<ProgramEnd> reap() { return m_child.reap(); }
    void terminate() { m_child.terminate(); }  // SIGTERM to its group
    void kill() { m_child.kill(); }            // SIGKILL to its group

private:
    SaverProcess() = default;

    Child m_child;
    UniqueFd m_channel;
    Clock::time_point m_started;
    bool m_ready = false;
    Clock::time_point m_next_ping;
    std::optional<Clock::time_point> m_pong_due;
};

}  // namespace rt::desktop
