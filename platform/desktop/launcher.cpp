// Starting a program, and its end (see launcher.h).
#include "desktop/launcher.h"

#include "desktop/unique_fd.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

// Starts a program by fork and exec and follows its process to the end. launch() builds the
// arguments and environment in a Prepared, forks, and waits on a pipe for either the errno of a
// failed exec or the end of file that a successful one causes. The Child it returns keeps the pid,
// which is also the id of the program's process group; its signals go through signal_group(), and
// collecting the end sets the pid to -1, which turns later calls into no-ops. exec_instead()
// shares the preparation but replaces this process without a fork.
extern char** environ;

namespace rt::desktop {

namespace {

// The command line and the environment, made before the fork: after it,
// the child only reads them.
class Prepared {
public:
    explicit Prepared(const Launch& what) : m_path(what.program.string()), m_switch(what.switch_text) {
        const auto dropped = [&](std::string_view entry) {
            const auto named = [&](std::string_view name) {
                // The size test keeps entry[name.size()] in range, and the '=' demands the whole
                // name: "PATH" drops "PATH=/bin" but not "PATHS=1".
                return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
            };
            return std::any_of(what.unset.begin(), what.unset.end(), named) ||
                   std::any_of(what.set.begin(), what.set.end(), [&](const auto& v) { return named(v.first); });
        };
        for (char** e = environ; *e; ++e)
            if (!dropped(*e)) m_env.emplace_back(*e);
        // Added after the filter, so a name in both `unset` and `set` still reaches the program,
        // with the value from `set`.
        for (const auto& [name, value] : what.set) m_env.push_back(name + "=" + value);
        // Pointers are taken only once m_env is complete: a later push_back could move the strings
        // and leave m_envp dangling.
        for (std::string& e : m_env) m_envp.push_back(e.data());
        m_envp.push_back(nullptr);
        m_argv = {m_path.data(), m_switch.data(), nullptr};
    }
    // m_argv and m_envp point into this object's own strings; a copied pointer would still point
    // into the source.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    const char* path() const { return m_path.c_str(); }
    char* const* argv() const { return m_argv.data(); }
    char* const* envp() const { return m_envp.data(); }

private:
    std::string m_path, m_switch;
    std::vector<std::string> m_env;
    std::vector<char*> m_argv, m_envp;
};

// Async-signal-safe: for the child of a fork as for this process itself.
void take_input(Launch::Input input) {
    if (input != Launch::Input::none) return;
    const int null = ::open("/dev/null", O_RDONLY);
    // Should open() itself return 0, /dev/null already is the standard input, and closing it would
    // undo that.
    if (null > 0) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
}

// In the child, between fork and exec: async-signal-safe calls only.
void set_up_child(const Launch& what, long open_max) {
    ::setpgid(0, 0);
    // What this program ignores would outlive the exec (SIGPIPE, the
    // terminal's stop signals); what it blocks too (the signals a watcher
    // reads from a signalfd).
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    // The dispositions of SIGKILL and SIGSTOP cannot be changed. The reset comes before the mask
    // is emptied, so that no handler of this program runs in the child once signals are let
    // through.
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &by_default, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    take_input(what.input);
    // Marks the descriptors instead of closing them, as the report pipe must stay writable until
    // the exec. The loop does the same one by one where the kernel refuses the call.
    if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0)
        for (int f = 3; f < open_max; ++f) ::fcntl(f, F_SETFD, FD_CLOEXEC);
    // Must follow the sweep above, which would set the flag on these again.
    for (const int fd : what.hand_on) ::fcntl(fd, F_SETFD, 0);
}

}  // namespace

// Two cases are enough: the waits here ask for neither stopped nor continued children, so a status
// they collect is that of an end.
ProgramEnd ProgramEnd::of_wait_status(int status) {
    if (WIFSIGNALED(status)) return {How::signalled, WTERMSIG(status)};
    return {How::exited, WEXITSTATUS(status)};
}

std::string ProgramEnd::describe() const {
    switch (how) {
        case How::exited:
            return "exit code " + std::to_string(code);
        case How::signalled: {
            // Null for a number without a name, which then stands alone; the name comes without
            // its "SIG".
            const char* name = ::sigabbrev_np(code);
            return "signal " + std::to_string(code) + (name ? std::string(" (SIG") + name + ")" : "");
        }
        case How::lost:
            break;
    }
    return "an end that could not be seen";
}

// Leaves the source an empty handle, so that one Child at a time answers for the process.
Child& Child::operator=(Child&& other) noexcept {
    m_pid = std::exchange(other.m_pid, -1);
    m_asked_to_end = std::exchange(other.m_asked_to_end, false);
    m_kill_at = std::exchange(other.m_kill_at, std::nullopt);
    return *this;
}

std::optional<ProgramEnd> Child::reap() {
    if (m_pid <= 0) return std::nullopt;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0) return std::nullopt;
    // Stays `lost` when waitpid fails, as when something else has already collected the child.
    ProgramEnd end{ProgramEnd::How::lost, 0};
    if (r == m_pid) {
        end = ProgramEnd::of_wait_status(status);
        // What it started goes with it.
        signal_group(SIGKILL);
    }
    // Cleared only after the group was signalled, which needs the pid. m_asked_to_end stays, so an
    // owner can still tell a requested end from another.
    m_pid = -1;
    m_kill_at.reset();
    return end;
}

void Child::signal_group(int signal) {
    // Without this an empty handle's -1 would turn into signals to process 1, or to everything
    // this user may signal.
    if (m_pid <= 0) return;
    if (::kill(-m_pid, signal) != 0) ::kill(m_pid, signal);
}

void Child::terminate() {
    signal_group(SIGTERM);
}

void Child::kill() {
    signal_group(SIGKILL);
}

void Child::end(Clock::time_point now, Clock::duration grace) {
    // A second request does not extend the grace: asked at 100 s with 5 s of grace, the kill stays
    // due at 105 s.
    if (m_pid <= 0 || m_asked_to_end) return;
    terminate();
    m_asked_to_end = true;
    m_kill_at = now + grace;
}

std::optional<Child::Clock::time_point> Child::deadline() const {
    return m_pid > 0 ? m_kill_at : std::nullopt;
}

void Child::on_time(Clock::time_point now) {
    if (m_pid <= 0 || !m_kill_at || now < *m_kill_at) return;
    // Cleared first, so the kill is sent once; the end itself is still for reap() to collect.
    m_kill_at.reset();
    kill();
}

void Child::kill_and_wait() {
    if (m_pid <= 0) return;
    kill();
    int status;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    m_kill_at.reset();
}

Result<Child> launch(const Launch& what) {
    const Prepared command(what);
    // Asked for before the fork, and capped to bound the child's fallback loop: a limit of 1048576
    // gives 65536.
    const long open_max = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    // The child's errno from exec comes back on this pipe; exec closes it,
    // and an empty read says the program runs.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return fail(std::strerror(errno));
    UniqueFd report_read(report[0]), report_write(report[1]);
    const int pipe_end = report_write.get();

    const pid_t pid = ::fork();
    if (pid < 0) return fail(std::strerror(errno));
    if (pid == 0) {
        set_up_child(what, open_max);
        ::execve(command.path(), command.argv(), command.envp());
        const int why = errno;
        [[maybe_unused]] ssize_t n = ::write(pipe_end, &why, sizeof why);
        ::_exit(127);
    }
    ::setpgid(pid, pid);  // as the child does, whichever comes first
    // While this copy of the write end is open, the read below would never see the end of file.
    report_write.reset();
    int why = 0;
    ssize_t n;
    while ((n = ::read(report_read.get(), &why, sizeof why)) < 0 && errno == EINTR) {
    }
    // A whole errno means the exec failed: the child is on its way out and is waited for here, so
    // that it leaves no zombie.
    if (n == ssize_t(sizeof why)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return fail(std::strerror(why));
    }
    return Child(pid);
}

Failure exec_instead(const Launch& what) {
    const Prepared command(what);
    // An exec discards unwritten stdio buffers, so they go out first.
    std::fflush(nullptr);
    take_input(what.input);
    ::execve(command.path(), command.argv(), command.envp());
    return fail(std::strerror(errno));
}

}  // namespace rt::desktop
