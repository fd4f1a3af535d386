// The settings dialog's bridge to the desktop (bridge.h), and the entry of
// `brivel-desktop settings` (run_settings.h).
#include <windows.h>

#include "bridge.h"
#include "run_settings.h"

#include "desktop/saver_folder.h"
#include "desktop/saver_process.h"
#include "kernel/utf8_to_cp1252.h"
#include "kernel/windows_dir.h"
#include "runtime/startup.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

extern char** environ;

namespace rt::desktop {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* PROGRAM = "brivel-desktop";
// A program asked to end that is still there this long after is killed.
constexpr auto KILL_AFTER = std::chrono::seconds(2);
// The variables by which this program hands its windows to a saver; a
// saver gets one only when it is asked for.
constexpr std::string_view HANDED_OVER[] = {"XSCREENSAVER_WINDOW=", "BRIVEL_OWNER_WINDOW="};

struct ListedSaver {
    std::string name;  // code page 1252
    std::string file;  // absolute, as the system names it
};

struct Started {
    pid_t pid;
    std::string what;  // the program and its switch, for the report
    bool configure;    // started with "/c"
    bool asked_to_end = false;
    bool killed = false;
    Clock::time_point asked_at{};
};

std::vector<ListedSaver> g_savers;
std::vector<Started> g_started;

void say(const std::string& line) {
    const std::string text = std::string(PROGRAM) + ": " + line + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

int copy_out(const std::string& text, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

const ListedSaver* saver_at(int n) {
    return n >= 0 && size_t(n) < g_savers.size() ? &g_savers[size_t(n)] : nullptr;
}

std::string absolute_file(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal().string();
}

// A saver's end that is no failure: a saver ends with 0, its configure
// dialog with 0 or 1; one that was asked to end may end by any signal.
bool ended_well(const Started& s, const SaverEnd& end) {
    if (end.by_signal) return s.asked_to_end;
    return end.code == 0 || (s.configure && end.code == 1);
}

// Returns in the child only when the program could not be run; the child
// then ends (the caller is told through the pipe).
void exec_in_child(const char* path, char* const argv[], char* const envp[]) {
    ::setpgid(0, 0);
    // This program ignores the terminal's stop signals and SIGPIPE, which
    // an exec would hand on; the saver starts with the defaults and no
    // signal blocked.
    for (int s : {SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The saver reads nothing from its standard input, and must not take
    // what is meant for this program (a headless display's script on it).
    const int null = ::open("/dev/null", O_RDONLY);
    if (null > 0) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    // None of this program's files goes on to the saver.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(path, argv, envp);
}

}  // namespace

int run_settings(const std::filesystem::path& dir, std::ostream& err) {
    std::error_code error;
    const std::vector<Saver> savers = savers_in(dir, error);
    if (error) {
        err << PROGRAM << ": " << dir.string() << ": cannot read the folder (" << error.message() << ")\n";
        return 1;
    }
    g_savers.clear();
    for (const Saver& s : savers) {
        // The names come from the modules in the program's code page, so
        // they go back into it.
        auto name = utf8_text_to_cp1252(s.name);
        const std::string* cp1252 = std::get_if<std::string>(&name);
        g_savers.push_back({cp1252 ? *cp1252 : s.name, absolute_file(s.file)});
    }
    err.flush();
    char name[] = "brivel-desktop";
    char* argv[] = {name, nullptr};
    return run_program(1, argv);
}

}  // namespace rt::desktop

using rt::desktop::g_savers;
using rt::desktop::g_started;

int GetSaverCount(void) {
    return int(g_savers.size());
}

int GetSaverName(int nSaver, LPSTR lpszName, int cbName) {
    const auto* s = rt::desktop::saver_at(nSaver);
    if (!s) return rt::desktop::copy_out("", lpszName, cbName);
    return rt::desktop::copy_out(s->name, lpszName, cbName);
}

int GetSaverFile(int nSaver, LPSTR lpszFile, int cbFile) {
    const auto* s = rt::desktop::saver_at(nSaver);
    if (!s) return rt::desktop::copy_out("", lpszFile, cbFile);
    return rt::desktop::copy_out(s->file, lpszFile, cbFile);
}

int FindSaverByFile(LPCSTR lpszFile) {
    namespace fs = std::filesystem;
    if (!lpszFile || !*lpszFile) return -1;
    fs::path file(lpszFile);
    if (!file.has_parent_path()) file = rt::windows_directory() / file;
    const std::string wanted = rt::desktop::absolute_file(file);
    for (size_t i = 0; i < g_savers.size(); ++i)
        if (g_savers[i].file == wanted) return int(i);
    // Another name of the same file (a link, another way there).
    for (size_t i = 0; i < g_savers.size(); ++i) {
        std::error_code ec;
        if (fs::equivalent(g_savers[i].file, wanted, ec) && !ec) return int(i);
    }
    return -1;
}

LONG StartSaverProgram(int nSaver, LPCSTR lpszSwitch, LPCSTR lpszVar, LPCSTR lpszValue) {
    using namespace rt::desktop;
    const ListedSaver* saver = saver_at(nSaver);
    if (!saver || !lpszSwitch) return 0;
    const std::string what = saver->file + " " + lpszSwitch;

    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a child of a program with threads.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (std::none_of(std::begin(HANDED_OVER), std::end(HANDED_OVER),
                         [&](std::string_view name) { return entry.starts_with(name); }))
            env.emplace_back(entry);
    }
    if (lpszVar && lpszValue && *lpszValue) env.push_back(std::string(lpszVar) + "=" + lpszValue);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = saver->file, mode = lpszSwitch;
    char* argv[] = {program.data(), mode.data(), nullptr};

    // The child says through the pipe why the exec failed; an exec that
    // works closes it.
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        say(what + ": cannot start it (" + std::strerror(errno) + ")");
        return 0;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int why = errno;
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        say(what + ": cannot start it (" + std::strerror(why) + ")");
        return 0;
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        exec_in_child(program.c_str(), argv, envp.data());
        const int why = errno;
        [[maybe_unused]] ssize_t n = ::write(pipe_fds[1], &why, sizeof why);
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    ::setpgid(pid, pid);  // as the child does, whichever comes first
    int why = 0;
    ssize_t n;
    while ((n = ::read(pipe_fds[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    ::close(pipe_fds[0]);
    if (n == ssize_t(sizeof why)) {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        say(what + ": cannot start it (" + std::strerror(why) + ")");
        return 0;
    }
    g_started.push_back({pid, what, mode == "/c"});
    return LONG(pid);
}

void EndSaverProgram(LONG lPid) {
    for (auto& s : g_started) {
        if (s.pid != pid_t(lPid) || s.asked_to_end) continue;
        // Its process group, so that whatever it started goes too.
        if (::kill(-s.pid, SIGTERM) != 0) ::kill(s.pid, SIGTERM);
        s.asked_to_end = true;
        s.asked_at = rt::desktop::Clock::now();
    }
}

void ReapSaverPrograms(void) {
    using namespace rt::desktop;
    const auto now = Clock::now();
    for (auto it = g_started.begin(); it != g_started.end();) {
        int status = 0;
        pid_t r;
        while ((r = ::waitpid(it->pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        if (r == 0) {
            if (it->asked_to_end && !it->killed && now - it->asked_at >= KILL_AFTER) {
                if (::kill(-it->pid, SIGKILL) != 0) ::kill(it->pid, SIGKILL);
                it->killed = true;
            }
            ++it;
            continue;
        }
        if (r == it->pid) {
            const SaverEnd end =
                WIFSIGNALED(status) ? SaverEnd{true, WTERMSIG(status)} : SaverEnd{false, WEXITSTATUS(status)};
            if (!ended_well(*it, end)) say(it->what + ": ended with " + end.describe());
        }
        // Ended (or no longer a child of ours, which cannot be waited for).
        it = g_started.erase(it);
    }
}

BOOL IsSaverProgramRunning(LONG lPid) {
    return std::any_of(g_started.begin(), g_started.end(), [&](const auto& s) { return s.pid == pid_t(lPid); });
}

int CountSaverPrograms(void) {
    return int(g_started.size());
}
