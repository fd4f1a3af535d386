// fork and exec with a fixed environment, process groups, time-limited
// waits, and the X server's start-up handshake on a pipe.
#include "e2e/processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// Starts programs as children in process groups of their own, waits for them with time limits, and
// brings up nested or virtual X servers on top of that. Child is the base: run_tool wraps one for
// a short command, and VirtualScreen keeps one as its server. A child's exit status can be
// collected only once, so Child stores it in m_exit and answers from there afterwards. The /proc
// helpers look at processes from outside and treat an unreadable file as an empty one.
extern char** environ;

namespace e2e {

// The split is at the first '=', so "A=b=c" gives A the value "b=c". Entries without '=' are left
// out.
Environment current_environment() {
    Environment env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
}

// An empty entry between two colons stands for the current directory, as in a shell. The result is
// empty when no directory has the program.
std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

namespace {

// The NUL-separated fields of a file of /proc.
std::vector<std::string> proc_fields(const std::filesystem::path& file) {
    // A file that cannot be opened gives no fields. The NUL after the last field adds no empty
    // one.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> fields;
    for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
    return fields;
}

}  // namespace

// The match is on a whole NAME=value entry of the environment a process was started with. The
// caller itself is passed over, as it may carry the same entry.
std::vector<Found> processes_with_environment(const std::string& entry) {
    std::vector<Found> found;
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = dir.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == ::getpid()) continue;
        const std::vector<std::string> env = proc_fields(dir.path() / "environ");
        if (std::find(env.begin(), env.end(), entry) == env.end()) continue;
        std::string command;
        for (const std::string& arg : proc_fields(dir.path() / "cmdline"))
            command += (command.empty() ? "" : " ") + arg;
        found.push_back({pid, command});
    }
    return found;
}

// mkdtemp writes the final name over the X's in place. On failure m_path stays empty, and the
// destructor then removes nothing.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brivel-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
}

std::string Exit::describe() const {
    return exited ? "exit code " + std::to_string(code) : "signal " + std::to_string(signal);
}

namespace {

Exit exit_of(int status) {
    Exit e;
    if (WIFEXITED(status)) {
        e.exited = true;
        e.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.signal = WTERMSIG(status);
    }
    return e;
}

// Runs between fork and exec, so it keeps to open, dup2 and close. If `fd` was closed before, open
// may return that very number; closing it then would undo the redirection.
void redirect(int fd, const std::string& path) {
    const int f = ::open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (f >= 0 && f != fd) {
        ::dup2(f, fd);
        ::close(f);
    }
}

}  // namespace

Child::Child(const std::vector<std::string>& argv, const Environment& env, const std::string& out_path,
             const std::string& err_path, int keep_fd) {
    // Everything the child needs is made before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> env_entries;
    for (const auto& [k, v] : env) env_entries.push_back(k + "=" + v);
    // These arrays hold pointers into argv and env_entries, so neither may change before execve.
    // execve does not write to the strings, which is why the const_cast is harmless.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : env_entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();

    m_pid = ::fork();
    if (m_pid == 0) {
        ::setpgid(0, 0);
        // Dies with the test binary, whatever kills that.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl. If the parent went before
        // that, the child has another parent by now and leaves by itself.
        if (::getppid() != parent) ::_exit(127);
        redirect(STDOUT_FILENO, out_path);
        redirect(STDERR_FILENO, err_path);
        const int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, STDIN_FILENO);
        // Descriptors inherited from the test would otherwise hold pipes and sockets open in the
        // child. keep_fd stays at its own number, so arguments or environment can name it; it must
        // not be close-on-exec. A failed execve shows as exit code 127.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != keep_fd) ::close(fd);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    // Set on both sides, so that the group exists whoever runs first.
    if (m_pid > 0) ::setpgid(m_pid, m_pid);
}

Child::~Child() {
    kill();
}

// Looks once without waiting. If the child has ended, this also collects its status into m_exit.
bool Child::running() {
    return started() && !wait_exit(0ms);
}

// Once the status is collected the system may give the pid to another process, so a stored m_exit
// is returned without asking again. Nullopt means still running at the limit, never started, or a
// failed waitpid.
std::optional<Exit> Child::wait_exit(std::chrono::milliseconds limit) {
    if (m_exit || !started()) return m_exit;
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_exit = exit_of(status);
            // Whatever it left in its group goes with it.
            ::kill(-m_pid, SIGKILL);
            return m_exit;
        }
        if (r < 0 && errno != EINTR) return std::nullopt;
        // Checked after waitpid, so a limit of 0 ms still looks once.
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

// With a grace time the child alone gets SIGTERM and may end in its own way; after that the whole
// group gets SIGKILL. The last waitpid has no limit, so that no zombie is left.
void Child::kill(std::chrono::milliseconds grace) {
    if (!started() || m_exit) return;
    if (grace > 0ms) {
        ::kill(m_pid, SIGTERM);
        if (wait_exit(grace)) return;
    }
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_exit = exit_of(status);
}

// Counts user and system time of the process itself, without its children. The result is -1 when
// the stat line cannot be read.
std::chrono::duration<double> Child::cpu_time() const {
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the command name, which is in parentheses and may
    // hold blanks: state, ppid, ..., utime (14th field), stime (15th).
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return std::chrono::duration<double>(-1);
    // Skips the parenthesis and the blank after it, so the first field read is the state, number
    // 3. With 100 ticks a second, utime 150 and stime 50 give 2 seconds.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return std::chrono::duration<double>(static_cast<double>(utime + stime) / ::sysconf(_SC_CLK_TCK));
}

// A tool still running at the limit gives nullopt and is killed as `tool` goes out of scope.
std::optional<Exit> run_tool(const std::vector<std::string>& argv, const Environment& env,
                             std::chrono::milliseconds limit) {
    Child tool(argv, env);
    if (!tool.started()) return std::nullopt;
    return tool.wait_exit(limit);
}

VirtualScreen::VirtualScreen(int width, int height, const std::filesystem::path& log, const std::string& host,
                             const std::vector<std::string>& heads, const std::vector<std::string>& extra) {
    // A server that comes up but cannot be reached, or is not the one
    // asked for (another test's server on a number this one was told
    // about), is replaced by a fresh one.
    for (int attempt = 0; attempt < 3 && !start(width, height, log, host, heads, extra); ++attempt) {
    }
}

// True means that no further attempt is wanted, which is not the same as success: a missing
// program or a failed pipe also returns true, with m_error set and m_name empty.
bool VirtualScreen::start(int width, int height, const std::filesystem::path& log, const std::string& host,
                          const std::vector<std::string>& heads, const std::vector<std::string>& extra) {
    // What an earlier attempt left is taken down first, the connection before the server it talks
    // to.
    m_connection.reset();
    if (m_server) m_server->kill(2s);
    m_server.reset();
    m_name.clear();
    const char* server_name = host.empty() ? "Xvfb" : "Xephyr";
    const std::string server = find_program(server_name);
    if (server.empty()) {
        m_error = std::string(server_name) + " is not installed";
        return true;  // nothing to try again
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        m_error = "pipe failed";
        return true;
    }
    const std::string fd = std::to_string(fds[1]);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    Environment env = current_environment();
    // With -displayfd the server picks a free display number itself and writes it to that
    // descriptor, so tests running side by side need not agree on numbers.
    std::vector<std::string> argv{server, "-displayfd", fd, "-nolisten", "tcp"};
    if (host.empty()) {
        argv.insert(argv.end(), {"-screen", "0", size + "x24"});
    } else if (heads.empty()) {
        argv.insert(argv.end(), {"-screen", size, "-resizeable"});
        // Xephyr is a client of the host display and finds it through DISPLAY.
        env["DISPLAY"] = host;
    } else {
        argv.push_back("+xinerama");
        for (const std::string& head : heads) argv.insert(argv.end(), {"-screen", head});
        env["DISPLAY"] = host;
    }
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The write end is closed here right after the start, so that the server holds the only one;
    // otherwise its exit would not show as end of file.
    m_server.emplace(argv, env, "", log.string(), fds[1]);
    ::close(fds[1]);
    // The server writes its display number and a newline once it accepts
    // connections; end of file means it gave up.
    std::string number;
    // One deadline for the whole handshake: each poll gets only the time that is left, since the
    // number may arrive in pieces.
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0ms || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        std::ifstream said(log);
        // The server's own log becomes the error text, because its output goes nowhere else.
        m_error = std::string(server_name) + " did not start: " + std::string(std::istreambuf_iterator<char>(said), {});
        m_server.reset();
        return false;
    }
    const std::string name = ":" + number.substr(0, number.find('\n'));
    m_connection.emplace(name);
    // Heads side by side make one screen as wide as all and as tall as the
    // tallest.
    if (!heads.empty()) {
        // stoi stops at the 'x', so heads 800x600 and 1024x768 give a width of 1824 and a height
        // of 768. These replace the size passed in.
        width = height = 0;
        for (const std::string& head : heads) {
            width += std::stoi(head);
            height = std::max(height, std::stoi(head.substr(head.find('x') + 1)));
        }
    }
    // The size is what tells the wanted server from another one on the same number.
    if (!m_connection->ok() || m_connection->screen_size() != std::pair{width, height}) {
        m_error = std::string(server_name) + " said it runs on " + name +
                  ", but that display cannot be reached or is another one";
        return false;
    }
    // Set only after the check, so a name that is not empty belongs to a display that was reached
    // with the right size.
    m_name = name;
    return true;
}

// The connection is closed while its server still runs.
VirtualScreen::~VirtualScreen() {
    m_connection.reset();
    if (m_server) m_server->kill(2s);
}

// Reads the first pid in the list of children of the process's main thread. The result is 0 when
// the list is empty or cannot be read.
pid_t first_child(pid_t parent) {
    const std::string pid = std::to_string(parent);
    std::ifstream in("/proc/" + pid + "/task/" + pid + "/children");
    pid_t child = 0;
    return in >> child ? child : 0;
}

}  // namespace e2e
