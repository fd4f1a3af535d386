// The start-up's ways out besides WINMAIN's own: a task that cannot be
// initialised ends with 255 and only the runtime's word on what the system
// lacks; a fatal error of the run time ends through the fatal-exit message
// with the error's text, and 255; a display whose input runs out ends the
// run with its code.
#include "runtime/startup.h"

#include "runtime/compose_table.h"
#include "runtime/host_options.h"

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <string>

#include <unistd.h>

namespace {

using ::testing::ExitedWithCode;
using test_support::ScopedEnvironment;

// Nothing between the throw and this frame catches, as nothing would
// between a run-time call that fails and the start-up code.
void unhandled(void (*raise)()) noexcept {
    raise();
}

TEST(Startup, AFatalRunTimeErrorEndsThroughTheFatalExitWithCode255) {
    const struct {
        void (*raise)();
        const char* text;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {[] { throw std::runtime_error("the local heap is damaged"); }, "the local heap is damaged"},
        {[] { throw 42; }, "unhandled exception"},
        {[] { std::terminate(); }, "abnormal program termination"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                rt::install_fatal_error_handler();
                unhandled(c.raise);
            },
            ExitedWithCode(255), std::string("^brivel: fatal application exit: ") + c.text + "\n$")
            << c.text;
}

TEST(Startup, ATaskWithoutADisplayEndsWithCode255AndOnlyTheRuntimeSaysWhy) {
    char name[] = "brivel", saver[] = "/s";
    char* argv[] = {name, saver, nullptr};
    const std::terminate_handler before = std::get_terminate();
    {
        ScopedEnvironment display("BRIVEL_DISPLAY", "nowhere");
        ::testing::internal::CaptureStderr();
        const int code = rt::run_program(2, argv);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 255);
        EXPECT_EQ(err, "brivel: BRIVEL_DISPLAY must be \"sdl\", \"wayland\" or \"headless\", not \"nowhere\"\n");
    }
    std::set_terminate(before);

    // The full-screen display on a system with no display server at all.
    EXPECT_EXIT(
        {
            ::setenv("BRIVEL_DISPLAY", "sdl", 1);
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            std::exit(rt::run_program(2, argv));
        },
        ExitedWithCode(255), "^brivel: no display available [^\n]*\n$");
}

#if __has_include("display/wayland/wayland_display.h")
// A compositor that WAYLAND_DISPLAY names is the display's choice even with
// an X server named beside it, and BRIVEL_DISPLAY=sdl overrides that; one
// that cannot be reached is said in one line.
TEST(Startup, WaylandDisplayIsChosenWhereACompositorIsNamed) {
    char name[] = "brivel", configure[] = "/c";
    char* argv[] = {name, configure, nullptr};
    for (const char* choice : {"", "wayland"}) {
        EXPECT_EXIT(
            {
                if (*choice)
                    ::setenv("BRIVEL_DISPLAY", choice, 1);
                else
                    ::unsetenv("BRIVEL_DISPLAY");
                ::setenv("DISPLAY", ":97", 1);
                ::setenv("WAYLAND_DISPLAY", "brivel-no-compositor", 1);
                ::setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
                std::exit(rt::run_program(2, argv));
            },
            ExitedWithCode(255),
            "^brivel: no display available \\(cannot connect to the Wayland compositor at "
            "/nonexistent/brivel-no-compositor: [^\n]*\\); set BRIVEL_DISPLAY=headless to run without one\n$")
            << (*choice ? choice : "unset");
    }
    EXPECT_EXIT(
        {
            ::setenv("BRIVEL_DISPLAY", "sdl", 1);
            ::unsetenv("DISPLAY");
            ::setenv("WAYLAND_DISPLAY", "brivel-no-compositor", 1);
            ::setenv("SDL_VIDEODRIVER", "brivel-none", 1);
            std::exit(rt::run_program(2, argv));
        },
        ExitedWithCode(255), "^brivel: no display available \\(brivel-none not available\\)");
}
#endif

// When the script runs out, or a line of it fails, while the program runs
// (here the configure dialog's modal loop), the program unwinds and the code
// comes back from run_program: the test binary goes on.
TEST(Startup, AScriptThatEndsUnderTheProgramGivesItsCodeBack) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("brivel-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        const char* script;
        int code;
        const char* said;
    } cases[] = {
        {"wait 100\n", 3, "brivel: script ended while the program is still running\n"},
        {"wait 100\nhop\nwait 100\n", 2, "brivel: script line 2: unknown command 'hop'\n"},
    };
    char name[] = "brivel", configure[] = "/c";
    char* argv[] = {name, configure, nullptr};
    const std::terminate_handler before = std::get_terminate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::ofstream(dir / "script.txt") << c.script;
        ScopedEnvironment env{{"BRIVEL_DISPLAY", "headless"},
                              {"BRIVEL_SCRIPT", (dir / "script.txt").c_str()},
                              {"BRIVEL_WINDIR", dir.c_str()}};
        ::testing::internal::CaptureStderr();
        const int code = rt::run_program(2, argv);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(code, c.code);
    }
    std::set_terminate(before);
    std::filesystem::remove_all(dir);
}

// A program that covers the screen opens its display with an empty Compose
// table; afterwards, and in every other program, XCOMPOSEFILE is the user's.
TEST(Startup, OnlyACoveringProgramOpensItsDisplayWithoutTheComposeTable) {
    const struct {
        bool covering;
        const char* users;  // nullptr: unset
        const char* while_opening;
    } cases[] = {
        {true, nullptr, "/dev/null"},
        {true, "/home/u/.XCompose", "/dev/null"},
        {true, "", "/dev/null"},
        {false, nullptr, nullptr},
        {false, "/home/u/.XCompose", "/home/u/.XCompose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.covering ? "covering" : "not covering") + ", " + (c.users ? c.users : "unset"));
        ScopedEnvironment env("XCOMPOSEFILE", c.users);
        {
            const rt::ComposeTableLeftOut opening(c.covering);
            const char* now = std::getenv("XCOMPOSEFILE");
            EXPECT_STREQ(now, c.while_opening);
        }
        const char* after = std::getenv("XCOMPOSEFILE");
        EXPECT_STREQ(after, c.users);
    }
}

}  // namespace

namespace {

// A saver daemon's options after the saver's switch are taken off; any
// other command line is left whole, to be compared as it stands.
TEST(HostOptions, OnlyAfterASaversSwitchAndOnlyWhenAllAreTheirs) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> left;
        std::optional<std::string> window;
    } cases[] = {
        {{"/s", "-window-id", "0x600BD9"}, {"/s"}, "0x600BD9"},
        {{"-S", "--window-id", "12345", "-root"}, {"-S"}, "12345"},
        {{"s", "-root"}, {"s"}, std::nullopt},
        {{"/s", "-window-id", "1", "-window-id", "2"}, {"/s"}, "2"},
        {{"/s"}, {"/s"}, std::nullopt},
        // Not the daemon's: left as they are.
        {{"/c", "-window-id", "0x1"}, {"/c", "-window-id", "0x1"}, std::nullopt},
        {{"/s", "-window-id"}, {"/s", "-window-id"}, std::nullopt},
        {{"/s", "-window-id", ""}, {"/s", "-window-id", ""}, std::nullopt},
        {{"/s", "-root", "-fast"}, {"/s", "-root", "-fast"}, std::nullopt},
        {{"/s", "-Root"}, {"/s", "-Root"}, std::nullopt},
        {{"-window-id", "0x1", "/s"}, {"-window-id", "0x1", "/s"}, std::nullopt},
        {{}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const rt::HostOptions taken = rt::take_host_options(c.given);
        std::string given;
        for (const std::string& a : c.given) given += "[" + a + "]";
        EXPECT_EQ(taken.arguments, c.left) << given;
        EXPECT_EQ(taken.window, c.window) << given;
    }
}

}  // namespace
