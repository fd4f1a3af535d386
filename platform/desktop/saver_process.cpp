// Starting and reaping the saver (see saver_process.h).
#include "desktop/saver_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace rt::desktop {

std::string SaverEnd::describe() const {
    if (!by_signal) return "exit code " + std::to_string(code);
    const char* name = ::sigabbrev_np(code);
    return "signal " + std::to_string(code) + (name ? std::string(" (SIG") + name + ")" : "");
}

SaverProcess::SaverProcess(const std::filesystem::path& program) {
    // Made before fork: after it, only async-signal-safe calls.
    const std::string path = program.string();
    const std::string failure = "brivel-desktop: " + path + ": cannot start it: ";
    std::vector<char*> argv = {const_cast<char*>(path.c_str()), const_cast<char*>("/s"), nullptr};
    m_started = std::chrono::steady_clock::now();
    m_pid = ::fork();
    if (m_pid != 0) return;
    ::setpgid(0, 0);
    // The watcher blocks the signals it reads from a signalfd and ignores
    // SIGPIPE; the saver starts with neither.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execve(path.c_str(), argv.data(), environ);
    const char* why = ::strerror(errno);
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, failure.data(), failure.size());
    n = ::write(STDERR_FILENO, why, std::strlen(why));
    n = ::write(STDERR_FILENO, "\n", 1);
    ::_exit(127);
}

std::optional<SaverEnd> SaverProcess::reap() {
    if (m_pid <= 0) return std::nullopt;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r != m_pid) return std::nullopt;
    m_pid = -1;
    if (WIFSIGNALED(status)) return SaverEnd{true, WTERMSIG(status)};
    return SaverEnd{false, WEXITSTATUS(status)};
}

void SaverProcess::terminate() {
    if (m_pid > 0) ::kill(m_pid, SIGTERM);
}

}  // namespace rt::desktop
