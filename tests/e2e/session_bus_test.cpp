// Without a session bus, the programs start none: SDL asks its D-Bus
// library for the session bus as it starts, and that library, finding no
// address, would start a bus for the X display (dbus-launch and a
// dbus-daemon of its own session) that outlives the program. Each program
// runs here as a user runs it and ends as a user ends it; then no process
// may carry the test's own Windows directory in its environment.
#include "e2e/saver_fixture.h"

#include <signal.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

struct Program {
    const char* name;
    std::vector<std::string> argv;
    const char* window;  // the title of the window that shows it runs
    const char* end_key;
    int exit_code;
};

void PrintTo(const Program& p, std::ostream* os) {
    *os << p.name;
}

class NoSessionBus : public SaverOnXvfb, public ::testing::WithParamInterface<Program> {
protected:
    std::string windows_entry() const { return "BRIVEL_WINDIR=" + (m_dir.path() / "windows").string(); }

    // What still carries this test's environment, after up to `limit` for
    // what is on its way out to go; each is killed, so that a failure here
    // leaves nothing behind either.
    std::string left_behind(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::vector<Found> found = processes_with_environment(windows_entry());
        while (!found.empty() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            found = processes_with_environment(windows_entry());
        }
        std::ostringstream said;
        for (const Found& f : found) {
            said << "\n  " << f.pid << " " << f.command;
            ::kill(f.pid, SIGKILL);
        }
        return said.str();
    }
};

TEST_P(NoSessionBus, LeavesNoProcessBehind) {
    if (find_program("dbus-launch").empty())
        GTEST_SKIP() << "dbus-launch is not installed (the setup script installs it)";
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    start_window_manager();
    Environment env = saver_environment(m_dir, m_screen->name());
    env.erase("DBUS_SESSION_BUS_ADDRESS");
    std::ofstream(m_dir.path() / "windows" / "win.ini") << "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=120\n";
    std::ofstream(m_dir.path() / "windows" / "system.ini") << "[boot]\nSCRNSAVE.EXE=" << BRIVEL_PROGRAM << "\n";
    const Program& program = GetParam();
    m_saver.emplace(program.argv, env, (m_dir.path() / "stdout").string(), (m_dir.path() / "stderr").string());
    ASSERT_TRUE(m_saver->started());

    XConnection x(m_screen->name());
    ASSERT_TRUE(x.ok());
    // The saver takes input once its title shows.
    if (program.argv.back() == "/s") {
        ASSERT_TRUE(wait_for_title());
    }
    const auto until = std::chrono::steady_clock::now() + 8s;
    while (x.windows_named(program.window).empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(x.windows_named(program.window).empty())
        << "no window \"" << program.window << "\" showed; the program said: " << saver_errors();
    // The settings show the chosen saver in their monitor: a second
    // program that starts SDL.
    if (program.argv.front() != BRIVEL_PROGRAM) {
        const auto preview_runs = [&] {
            for (const Found& f : processes_with_environment(windows_entry()))
                if (f.command.starts_with(BRIVEL_PROGRAM)) return true;
            return false;
        };
        while (!preview_runs() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(preview_runs()) << "the preview did not start";
        std::this_thread::sleep_for(500ms);
    }

    xdotool({"key", program.end_key});
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "the program did not end at " << program.end_key;
    EXPECT_TRUE(end->exited && end->code == program.exit_code) << end->describe() << "; it said: " << saver_errors();
    const std::string left = left_behind(2s);
    EXPECT_TRUE(left.empty()) << "left behind:" << left;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, NoSessionBus,
    ::testing::Values(Program{"saver", {BRIVEL_PROGRAM, "/s"}, "brivel", "a", 0},
                      Program{"configure_dialog", {BRIVEL_PROGRAM, "/c"}, "Brivel Saver", "Escape", 1},
                      Program{"settings_dialog", {BRIVEL_DESKTOP, "settings"}, "Screen Saver Settings", "Escape", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
