// What the process's own weak points may not do to a running saver: a
// standard error nobody reads any more, the terminal's stop signals, a core
// dump.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using scenario::Scenario;

namespace {

// The saver, started by hand where Scenario::run cannot reach: its standard
// error on a given descriptor, its script on a pipe that stays open, core
// dumps allowed by its limits.
struct Saver {
    pid_t pid = -1;
    int script = -1;  // write end of the script pipe; -1 when the script is a file
    bool reaped = false;

    // Waits for the child's end or stop; the raw wait status, or -1 when it
    // neither ended nor stopped in time (it is killed then).
    int wait_status(int timeout_s = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG | WUNTRACED) != pid) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                reaped = true;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reaped = !WIFSTOPPED(status);
        return status;
    }
    void send(const std::string& lines) const {
        ASSERT_EQ(write(script, lines.data(), lines.size()), ssize_t(lines.size()));
    }
    ~Saver() {
        if (script >= 0) close(script);
        if (pid > 0 && !reaped) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// `program` with `args` in the scenario's folder. With `script_file` empty
// the script comes from a pipe (Saver::script).
void start(Saver& saver, const Scenario& s, const std::string& program, const std::vector<std::string>& args,
           const std::string& script_file, int stderr_fd, bool allow_core, uid_t uid = 0) {
    int fds[2] = {-1, -1};
    if (script_file.empty()) {
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    }
    const std::string run = (s.dir() / "run").string();
    std::vector<std::string> argv_s{program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Closed by the exec: once it reads as ended, the child runs the program.
    int exec_fds[2];
    ASSERT_EQ(pipe2(exec_fds, O_CLOEXEC), 0);
    saver.pid = fork();
    ASSERT_GE(saver.pid, 0);
    if (saver.pid == 0) {
        close(exec_fds[0]);
        setenv("BRIVEL_DISPLAY", "headless", 1);
        setenv("BRIVEL_SCRIPT", script_file.empty() ? "-" : script_file.c_str(), 1);
        setenv("BRIVEL_WINDIR", s.windir().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        unsetenv("BRIVEL_SCREEN");
        if (fds[0] >= 0) dup2(fds[0], 0);
        if (stderr_fd >= 0) dup2(stderr_fd, 2);
        if (allow_core) {
            const rlimit any{RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_CORE, &any);
        }
        if (uid != 0 && (setresgid(uid, uid, uid) != 0 || setresuid(uid, uid, uid) != 0)) _exit(126);
        if (chdir(s.dir().c_str()) != 0) _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (fds[0] >= 0) close(fds[0]);
    saver.script = fds[1];
    close(exec_fds[1]);
    char byte;
    while (read(exec_fds[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(exec_fds[0]);
}

// Waits until the scenario's folder holds `name`.
bool appears(const Scenario& s, const std::string& name, int timeout_s = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    while (!std::filesystem::exists(s.dir() / name)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The owner of a process's files in /proc: the process's user while the
// process is dumpable, root once it is not.
uid_t proc_owner(pid_t pid) {
    struct stat st {};
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    return ::stat(status.c_str(), &st) == 0 ? st.st_uid : uid_t(-1);
}

}  // namespace

// The line that says the script ended goes to a pipe nobody reads: the
// write fails, and the program still ends with its own code.
TEST(ProcessGuard, AStandardErrorWithNoReaderDoesNotEndTheProgram) {
    Scenario s;
    const std::string script = (s.dir() / "script.txt").string();
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("wait 100\n", f);
    std::fclose(f);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    close(fds[0]);
    Saver saver;
    start(saver, s, BRIVEL_PROGRAM, {"/s"}, script, fds[1], false);
    close(fds[1]);
    const int status = saver.wait_status();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), STILL_RUNNING);
}

class StopSignal : public ::testing::TestWithParam<int> {};

// The saver keeps running through the signal: it answers the next command.
TEST_P(StopSignal, DoesNotFreezeTheSaver) {
    Scenario s;
    Saver saver;
    start(saver, s, BRIVEL_PROGRAM, {"/s"}, "", -1, false);
    saver.send("wait 100\ndump before.json\n");
    ASSERT_TRUE(appears(s, "before.json"));
    ASSERT_EQ(kill(saver.pid, GetParam()), 0);
    saver.send("wait 100\ndump after.json\n");
    EXPECT_TRUE(appears(s, "after.json")) << "the saver did not answer after signal " << GetParam();
    close(saver.script);
    saver.script = -1;
    const int status = saver.wait_status();
    EXPECT_FALSE(WIFSTOPPED(status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), STILL_RUNNING);
}

INSTANTIATE_TEST_SUITE_P(Terminal, StopSignal, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU), [](const auto& info) {
    return std::string(info.param == SIGTSTP ? "SIGTSTP" : info.param == SIGTTIN ? "SIGTTIN" : "SIGTTOU");
});

// A saver that crashes with a password typed into its prompt leaves no core
// dump, even where the user's limits allow one. A plain program under the
// same limits shows that this system writes dumps at all.
TEST(ProcessGuard, ACrashLeavesNoCoreDump) {
    Scenario s;
    {
        Saver plain;
        start(plain, s, "/bin/sleep", {"30"}, "/dev/null", -1, true);
        kill(plain.pid, SIGQUIT);
        const int status = plain.wait_status();
        if (!WCOREDUMP(status)) GTEST_SKIP() << "this system writes no core dumps";
    }
    s.write_ini("[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" +
                scenario::stored_password("secret") + "\n");
    Saver saver;
    start(saver, s, BRIVEL_PROGRAM, {"/s"}, "", -1, true);
    saver.send("wait 100\nkey a\ntype guess\ndump typed.json\n");
    ASSERT_TRUE(appears(s, "typed.json"));
    ASSERT_EQ(kill(saver.pid, SIGQUIT), 0);
    const int status = saver.wait_status();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(WCOREDUMP(status)) << "the crash left a core dump";
}

// Nor may another process of the user trace the saver or read its memory
// while the prompt may hold a typed password: the kernel hands the files of
// a process that is not dumpable to root. Run as another user than root, so
// that the owner tells; a plain program shows the owner it would have.
TEST(ProcessGuard, TheSaverIsNotDumpable) {
    constexpr uid_t NOBODY = 65534;
    Scenario s;
    {
        Saver plain;
        start(plain, s, "/bin/sleep", {"30"}, "/dev/null", -1, false, NOBODY);
        ASSERT_EQ(proc_owner(plain.pid), NOBODY);
    }
    const std::filesystem::path out = s.dir() / "out";
    std::filesystem::create_directory(out);
    ASSERT_EQ(chown(out.c_str(), NOBODY, NOBODY), 0);
    // A copy of the program (with its data folder beside it) that the other
    // user can reach: the build's own folder may lie where only its owner
    // may go (a home folder).
    const std::filesystem::path built(BRIVEL_PROGRAM);
    const std::filesystem::path copy = s.dir() / "bin";
    std::filesystem::create_directory(copy);
    std::filesystem::copy_file(built, copy / built.filename());
    std::filesystem::copy(built.parent_path() / "data", copy / "data", std::filesystem::copy_options::recursive);
    for (const auto& f : std::filesystem::recursive_directory_iterator(copy))
        std::filesystem::permissions(f.path(),
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::add);
    std::filesystem::permissions(copy, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    Saver saver;
    start(saver, s, (copy / built.filename()).string(), {"/s"}, "", -1, false, NOBODY);
    saver.send("wait 100\ndump out/running.json\n");
    ASSERT_TRUE(appears(s, "out/running.json"));
    EXPECT_EQ(proc_owner(saver.pid), 0u);
}
