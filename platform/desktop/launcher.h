// The one way the desktop starts a program (a saver with its switch, "/s"
// or "/c"): fork and exec, no shell between.
//
// A started program (launch) runs in a process group of its own, so that
// a Ctrl+C meant for this program's terminal does not reach it and ending
// it ends whatever it started too. It starts with every signal at its
// default and none blocked, with this program's environment less the
// variables `unset` and plus the ones `set`, with the standard output and
// error of this program, the standard input that `input` asks for, and of
// this program's other descriptors only those in `hand_on` (at their own
// numbers). Everything the child needs is made before the fork, which is
// followed only by async-signal-safe calls; an exec that fails sends its
// errno back through a close-on-exec pipe, so that launch() answers only
// once the program runs or is known not to.
//
// A Child is its handle: reap() collects the end without waiting, and then
// kills what is left of its group; end() asks the group to end (SIGTERM)
// and kills it (SIGKILL) when it has not after a grace, by on_time(). The
// handle does not end the program when it goes: its owner says when.
//
// exec_instead() makes this process the program instead (the same process,
// group, signals and descriptors; the environment and standard input as
// asked), for a command that is to end with the program's exit code.
#pragma once

#include "kernel/result.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rt::desktop {

struct Launch {
    enum class Input {
        inherited,  // this program's
        none,       // /dev/null: it reads nothing meant for this program
    };

    std::filesystem::path program;
    std::string switch_text;  // its one argument
    std::vector<std::string> unset;
    // Each replaces an inherited variable of its name.
    std::vector<std::pair<std::string, std::string>> set;
    Input input = Input::inherited;
    std::vector<int> hand_on;
};

// How a started program ended.
struct ProgramEnd {
    enum class How {
        exited,     // `code` is its exit code
        signalled,  // `code` is the signal that ended it
        lost,       // it is no longer a child of this program's to wait for
    };
    How how = How::exited;
    int code = 0;

    static ProgramEnd of_wait_status(int status);
    bool by_signal() const { return how == How::signalled; }
    bool succeeded() const { return how == How::exited && code == 0; }
    // "exit code 3", "signal 9 (SIGKILL)".
    std::string describe() const;
};

class Child {
public:
    using Clock = std::chrono::steady_clock;

    Child() = default;
    explicit Child(pid_t pid) : m_pid(pid) {}
    Child(Child&& other) noexcept { *this = std::move(other); }
    Child& operator=(Child&& other) noexcept;
    ~Child() = default;  // the program goes on; see kill_and_wait()

    pid_t pid() const { return m_pid; }
    bool running() const { return m_pid > 0; }

    // How it ended, once it has (without waiting).
    std::optional<ProgramEnd> reap();

    void terminate();  // SIGTERM to its group
    void kill();       // SIGKILL to its group
    // SIGTERM now, and SIGKILL by on_time() once `grace` has passed.
    void end(Clock::time_point now, Clock::duration grace);
    bool asked_to_end() const { return m_asked_to_end; }
    std::optional<Clock::time_point> deadline() const;
    void on_time(Clock::time_point now);

    // Kills its group and waits for it: for an owner that ends with it.
    void kill_and_wait();

private:
    void signal_group(int signal);

    pid_t m_pid = -1;
    bool m_asked_to_end = false;
    std::optional<Clock::time_point> m_kill_at;
};

// The running program, or why it could not be started ("No such file or
// directory": the text of the errno of pipe, fork or exec).
Result<Child> launch(const Launch& what);

// Returns only when the exec failed: why.
Failure exec_instead(const Launch& what);

}  // namespace rt::desktop
