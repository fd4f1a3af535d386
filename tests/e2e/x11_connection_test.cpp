// The process's X error handling when brivel_x11's connections share the
// process with a connection of another library's own (SDL's, in the
// saver): an error or a loss of a Connection goes by brivel_x11's rules,
// one of the other connection goes the way it went before brivel_x11's
// handlers came. Each case runs in a child of its own (the handlers are the
// process's, and a loss may end it).
#include "e2e/processes.h"
#include "x11/connection.h"
#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

namespace e2e {
namespace {

namespace x11 = rt::x11;

// A window id that no client has.
constexpr Window NO_WINDOW = 0x7ffffff0;

// The other library's connection and its error handler, set before any of
// brivel_x11's: it says whose error it was handed and ends the child.
Display* g_libraries = nullptr;
int libraries_handler(Display* display, XErrorEvent*) {
    std::fprintf(stderr, "handed an error of %s\n", display == g_libraries ? "the library's" : "a Connection's");
    _exit(3);
}

class X11Connections : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "fast");
        m_screen.emplace(320, 240, m_dir.path() / "xvfb.log");
        ASSERT_FALSE(m_screen->name().empty()) << m_screen->error();
    }

    // Ends the client that made a window on `victim`, and finds it out there.
    void cut(Display* victim) {
        const Window w = XCreateSimpleWindow(victim, DefaultRootWindow(victim), 0, 0, 1, 1, 0, 0, 0);
        XSync(victim, False);
        Display* killer = XOpenDisplay(m_screen->name().c_str());
        XKillClient(killer, w);
        XSync(killer, False);
        XCloseDisplay(killer);
        XSync(victim, False);
    }

    TempDir m_dir;
    std::optional<VirtualScreen> m_screen;
};

TEST_F(X11Connections, AnErrorOutsideATrapGoesToTheHandlerBeforeOnlyForAnotherLibrarysConnection) {
    EXPECT_EXIT(
        {
            XSetErrorHandler(libraries_handler);
            g_libraries = XOpenDisplay(m_screen->name().c_str());
            const std::unique_ptr<x11::Connection> ours = x11::Connection::open(m_screen->name());
            // A Connection's error outside a trap is dropped.
            XMapWindow(ours->display(), NO_WINDOW);
            XSync(ours->display(), False);
            // The library's error inside a trap is the trap's.
            {
                x11::ErrorTrap trap(g_libraries);
                XMapWindow(g_libraries, NO_WINDOW);
                if (trap.errors() != 1 || trap.first_code() != BadWindow) _exit(4);
            }
            // And outside one, the library's handler has it.
            XMapWindow(g_libraries, NO_WINDOW);
            XSync(g_libraries, False);
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "handed an error of the library's");
}

// The child's connections: a Connection that lives on when cut, one that
// the program cannot go on without, and another library's; which one is
// cut after the first.
enum class Cut { NEEDED, LIBRARYS };

void PrintTo(Cut c, std::ostream* os) {
    *os << (c == Cut::NEEDED ? "needed" : "librarys");
}

class X11ConnectionLoss : public X11Connections, public ::testing::WithParamInterface<Cut> {};

TEST_P(X11ConnectionLoss, OnlyAConnectionThatLivesOnSurvivesTheOthersEndTheProcessAsXlibDoes) {
    EXPECT_EXIT(
        {
            const std::unique_ptr<x11::Connection> lives_on = x11::Connection::open(m_screen->name());
            const std::unique_ptr<x11::Connection> needed = x11::Connection::open(m_screen->name());
            needed->end_process_when_lost();
            Display* librarys = XOpenDisplay(m_screen->name().c_str());
            cut(lives_on->display());
            if (!lives_on->lost() || needed->lost()) _exit(4);
            cut(GetParam() == Cut::NEEDED ? needed->display() : librarys);
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "X connection to .* broken|XIO: +fatal IO error");
}

INSTANTIATE_TEST_SUITE_P(X11Connections, X11ConnectionLoss, ::testing::Values(Cut::NEEDED, Cut::LIBRARYS),
                         [](const ::testing::TestParamInfo<Cut>& info) {
                             return std::string(info.param == Cut::NEEDED ? "needed" : "librarys");
                         });

}  // namespace
}  // namespace e2e
