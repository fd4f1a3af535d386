// Starting, watching and reaping the saver (see saver_process.h).
#include "desktop/saver_process.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Runs a saver as a child process and follows it to its end. The constructor prepares everything
// before fork and learns through a pipe whether exec worked; m_pid is positive from then until
// reap() has collected the child. In between, the owner calls read_reports() for what the saver
// says and on_time() for pings and limits, with deadline() telling when the next on_time() is due.
// A kill only sends the signal: the end is learned from reap(), or the destructor waits for it.
extern char** environ;

namespace rt::desktop {
namespace {

bool is_lock_variable(const char* entry) {
    for (const char* name : {"XSCREENSAVER_WINDOW", lock::FD_VARIABLE, lock::TRIES_VARIABLE, lock::WAIT_VARIABLE}) {
        // The '=' must follow the name directly, so a variable whose name merely begins with one
        // of these is still passed on.
        const size_t n = std::strlen(name);
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
    }
    return false;
}

}  // namespace

std::string SaverEnd::describe() const {
    if (!by_signal) return "exit code " + std::to_string(code);
    const char* name = ::sigabbrev_np(code);
    return "signal " + std::to_string(code) + (name ? std::string(" (SIG") + name + ")" : "");
}

SaverProcess::SaverProcess(const SaverStart& start) {
    int pair[2];
    // SOCK_SEQPACKET keeps message boundaries, so one recv() yields one record. Both ends are
    // close-on-exec; the child lifts that from its own end just before exec.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) < 0) {
        m_error = errno;
        return;
    }
    m_channel = UniqueFd(pair[0]);
    const UniqueFd theirs(pair[1]);
    // The child's errno from exec comes back on this pipe; exec closes it,
    // and an empty read says the saver runs.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) < 0) {
        m_error = errno;
        return;
    }
    UniqueFd report_read(report[0]), report_write(report[1]);

    // Made before fork: after it, only async-signal-safe calls.
    const std::string path = start.program.string();
    // These arrays point into `path`, `window` and the strings below, which must stay alive and
    // unchanged until the child's execve.
    std::vector<char*> argv = {const_cast<char*>(path.c_str()), const_cast<char*>("/s"), nullptr};
    char window[40];
    std::snprintf(window, sizeof window, "XSCREENSAVER_WINDOW=0x%lx", start.window);
    const std::string fd = std::string(lock::FD_VARIABLE) + "=" + std::to_string(theirs.get());
    const std::string tries = std::string(lock::TRIES_VARIABLE) + "=" + std::to_string(start.tries);
    const std::string wait = std::string(lock::WAIT_VARIABLE) + "=" + std::to_string(start.wait_ms);
    std::vector<char*> env;
    // The watcher's own environment may already hold lock variables; they are left out so that the
    // saver finds each one once, with the new value.
    for (char** e = environ; *e; ++e)
        if (!is_lock_variable(*e)) env.push_back(*e);
    for (const std::string* s : {&fd, &tries, &wait}) env.push_back(const_cast<char*>(s->c_str()));
    env.push_back(window);
    env.push_back(nullptr);
    const long open_max = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    // Plain numbers for the child, which uses the descriptors without touching their owners.
    const int keep = theirs.get(), pipe_end = report_write.get();

    m_started = Clock::now();
    m_next_ping = m_started + PING_EVERY;
    const pid_t pid = ::fork();
    if (pid < 0) {
        m_error = errno;
        return;
    }
    if (pid == 0) {
        ::setpgid(0, 0);
        // The watcher blocks the signals it reads from a signalfd and
        // ignores SIGPIPE; the saver starts with neither.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        // Nothing of the watcher's but the standard streams and the
        // channel reaches the saver.
        if (::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) != 0)
            for (int f = 3; f < open_max; ++f) ::fcntl(f, F_SETFD, FD_CLOEXEC);
        ::fcntl(keep, F_SETFD, 0);
        ::execve(path.c_str(), argv.data(), env.data());
        // Reached only when execve failed. The report pipe is merely marked close-on-exec above,
        // not closed, so it can still carry the errno.
        const int why = errno;
        [[maybe_unused]] ssize_t n = ::write(pipe_end, &why, sizeof why);
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    // The parent must close its own copy of the write end first; otherwise the read below would
    // never see the end of the pipe after a successful exec.
    report_write.reset();
    int why = 0;
    ssize_t n;
    while ((n = ::read(report_read.get(), &why, sizeof why)) < 0 && errno == EINTR) {
    }
    // A whole int means exec failed: the child is about to exit, so it is collected here and m_pid
    // stays -1, which keeps started() false.
    if (n == sizeof why) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_error = why;
        m_channel.reset();
        return;
    }
    m_pid = pid;
    ::fcntl(m_channel.get(), F_SETFL, O_NONBLOCK);
}

SaverProcess::~SaverProcess() {
    if (m_pid > 0) {
        // Killed before the wait, which would otherwise block for as long as the saver cared to
        // run.
        signal_group(SIGKILL);
        int status;
        ::waitpid(m_pid, &status, 0);
    }
}

std::vector<lock::Report> SaverProcess::read_reports() {
    std::vector<lock::Report> reports;
    if (!m_channel) return reports;
    lock::ReportMessage message;
    ssize_t n;
    while ((n = ::recv(m_channel.get(), &message, sizeof message, MSG_DONTWAIT)) != 0) {
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN) m_channel.reset();
            return reports;
        }
        // A record of the wrong size is skipped and the reading goes on with the next one.
        if (n != sizeof message) continue;
        if (message.kind == lock::Report::pong) {
            m_pong_due.reset();
            continue;
        }
        if (message.kind == lock::Report::ready) m_ready = true;
        reports.push_back(message.kind);
    }
    // The saver closed its end: it answers nothing more.
    m_channel.reset();
    return reports;
}

void SaverProcess::send(const lock::InputMessage& message) {
    if (m_channel) ::send(m_channel.get(), &message, sizeof message, MSG_DONTWAIT | MSG_NOSIGNAL);
}

SaverProcess::Clock::time_point SaverProcess::deadline() const {
    Clock::time_point at = m_next_ping;
    // The ready limit counts only until the saver has reported ready, and the pong limit only
    // while a ping is unanswered; the next ping is always a candidate.
    if (!m_ready) at = std::min(at, m_started + READY_LIMIT);
    if (m_pong_due) at = std::min(at, *m_pong_due);
    return at;
}

std::optional<std::string> SaverProcess::on_time(Clock::time_point now) {
    if (m_pid <= 0) return std::nullopt;
    if (!m_ready && now >= m_started + READY_LIMIT) {
        kill();
        return "it did not say it was ready within 10 s";
    }
    if (m_pong_due && now >= *m_pong_due) {
        kill();
        return "it did not answer within 10 s";
    }
    if (now >= m_next_ping) {
        m_next_ping = now + PING_EVERY;
        // The limit runs from the oldest unanswered ping: one sent at 5 s sets it to 15 s, and the
        // ping at 10 s leaves it there. Only a pong clears it, so a saver that has closed its
        // channel runs into it as well.
        if (!m_pong_due) m_pong_due = now + PONG_LIMIT;
        lock::InputMessage ping;
        ping.kind = lock::Input::ping;
        send(ping);
    }
    return std::nullopt;
}

std::optional<SaverEnd> SaverProcess::reap() {
    if (m_pid <= 0) return std::nullopt;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    // 0 means that the saver is still running.
    if (r != m_pid) return std::nullopt;
    // What it started goes with it.
    signal_group(SIGKILL);
    // Cleared only after the group was signalled, since signal_group() needs the number; from here
    // on no signal goes to an id that may be given to another process.
    m_pid = -1;
    if (WIFSIGNALED(status)) return SaverEnd{true, WTERMSIG(status)};
    return SaverEnd{false, WEXITSTATUS(status)};
}

void SaverProcess::signal_group(int signal) {
    if (m_pid > 0) ::kill(-m_pid, signal);
}

void SaverProcess::terminate() {
    signal_group(SIGTERM);
}

void SaverProcess::kill() {
    signal_group(SIGKILL);
}

}  // namespace rt::desktop
