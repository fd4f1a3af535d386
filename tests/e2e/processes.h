// The processes of an end-to-end test: a private X server, the program
// under test and the X tools that drive it. Every one is killed, with its
// whole process group, when its guard goes (and by the kernel if the test
// binary itself dies), and every wait has a time limit, so that no failure
// can leave a process behind or hang the suite.
#pragma once

#include "e2e/x11_screenshot.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

// This process's environment, to change for a child.
Environment current_environment();

// The full path of a program found on PATH, or empty.
std::string find_program(const std::string& name);

// The processes, other than this one, whose environment holds `entry`
// ("NAME=value") exactly, each as its pid and command line (arguments
// joined with blanks); what a test started carries its own values there.
struct Found {
    pid_t pid;
    std::string command;
};
std::vector<Found> processes_with_environment(const std::string& entry);

// A fresh directory that is removed, with everything in it, at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// How a child ended.
struct Exit {
    bool exited = false;  // by exit(), with `code`; else by signal `signal`
    int code = 0;
    int signal = 0;
    std::string describe() const;
};

class Child {
public:
    // Starts `argv[0]` (a full path) with exactly `env`; standard output
    // and error go to the files given (the null device when empty).
    // `keep_fd`, when not -1, stays open in the child under that number.
    Child(const std::vector<std::string>& argv, const Environment& env, const std::string& out_path = "",
          const std::string& err_path = "", int keep_fd = -1);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }
    // Waits at most `limit` for the child to end; empty if it still runs.
    std::optional<Exit> wait_exit(std::chrono::milliseconds limit);
    bool running();
    // Kills the child's process group and collects the child; with a
    // grace period, asks it to end first (SIGTERM), which lets a server
    // remove its sockets.
    void kill(std::chrono::milliseconds grace = 0ms);
    // The processor time (user + system) the child has used so far.
    std::chrono::duration<double> cpu_time() const;

private:
    pid_t m_pid = -1;
    std::optional<Exit> m_exit;
};

// Runs a tool to its end, at most `limit`; empty (after killing it) when
// it did not end in time or could not start.
std::optional<Exit> run_tool(const std::vector<std::string>& argv, const Environment& env,
                             std::chrono::milliseconds limit = 5s);

// A private X server, `Xvfb -displayfd FD -screen 0 WxHx24 -nolisten tcp`,
// on a display number it picks itself; what it says goes to `log`. The
// screen holds a connection of its own for as long as it runs: a server
// whose last client leaves resets itself, and a client that connects just
// then can be turned away.
//
// With `host`, the server is Xephyr instead, in a window on the display
// `host` (":5"), with its screen resizeable as RandR asks, or, given `heads`
// ("800x600"), with those heads side by side under Xinerama (the first at
// 0,0; width and height are then not used). `extra` is added to the
// server's command line ("-ac", "-maxclients", "64").
class VirtualScreen {
public:
    VirtualScreen(int width, int height, const std::filesystem::path& log, const std::string& host = "",
                  const std::vector<std::string>& heads = {}, const std::vector<std::string>& extra = {});
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    // ":N", or empty when the server did not come up (see error()).
    const std::string& name() const { return m_name; }
    const std::string& error() const { return m_error; }
    // The connection to it (ok() only when name() is not empty).
    XConnection& connection() { return *m_connection; }

private:
    bool start(int width, int height, const std::filesystem::path& log, const std::string& host,
               const std::vector<std::string>& heads, const std::vector<std::string>& extra);

    std::optional<Child> m_server;
    std::optional<XConnection> m_connection;
    std::string m_name;
    std::string m_error;
};

// The first child of the process `parent` (a watcher's saver), 0 for none.
pid_t first_child(pid_t parent);

}  // namespace e2e
