// What the SDL display owes the X server and the other savers on it: it
// never holds off the server's own screen saver; one saver runs per display
// whichever module it is (a preview and a saver on another display do not
// count); and an X server set up to break grabs with a key chord is said
// at a saver's start and in the configure dialog.
#include "e2e/saver_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <thread>

namespace e2e {
namespace {

const std::string ALREADY_PREFIX = "brivel: a screen saver already runs on the display ";
const std::string GRAB_BREAK = "XKB option grab:break_actions";

class DisplayRules : public SaverOnXvfb {
protected:
    // Another program of the test on the private display (DISPLAY set).
    std::optional<Exit> tool(const std::vector<std::string>& argv) {
        Environment env = current_environment();
        env["DISPLAY"] = m_screen->name();
        return run_tool(argv, env);
    }

    // A run of `program` with `line` on `display`, with the test's
    // folders; its standard error goes to `err`.
    std::unique_ptr<Child> start_other(const std::string& program, const std::string& display,
                                       const std::string& err, const Environment& extra = {}) {
        Environment env = saver_environment(m_dir, display);
        for (const auto& [name, value] : extra) env[name] = value;
        return std::make_unique<Child>(std::vector<std::string>{program, "/s"}, env, "",
                                       (m_dir.path() / err).string());
    }

    // The windows of the program on the desktop, once there are `n` of
    // them or after `limit`.
    size_t windows_shown(size_t n, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        size_t shown = m_screen->connection().shown_windows().size();
        while (shown < n && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            shown = m_screen->connection().shown_windows().size();
        }
        return shown;
    }
};

// The server's saver comes on at its timeout while the configure dialog
// is open: nothing of ours suspends it or keeps resetting its timer.
TEST_F(DisplayRules, TheServersScreenSaverComesOnWhileTheDialogIsOpen) {
    Display* x = XOpenDisplay(m_screen->name().c_str());
    ASSERT_TRUE(x);
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(x, &event, &error)) {
        XCloseDisplay(x);
        GTEST_SKIP() << "the X server has no MIT-SCREEN-SAVER extension";
    }
    XSetScreenSaver(x, 2, 0, DontPreferBlanking, AllowExposures);
    XResetScreenSaver(x);
    XSync(x, False);
    start_program("/c");
    ASSERT_EQ(windows_shown(1, 8s), 1u) << saver_errors();
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    int state = ScreenSaverOff;
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (state != ScreenSaverOn && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(100ms);
        XScreenSaverQueryInfo(x, DefaultRootWindow(x), info);
        state = info->state;
    }
    XFree(info);
    XCloseDisplay(x);
    EXPECT_EQ(state, ScreenSaverOn) << "the server's saver did not come on with the dialog open";
    EXPECT_TRUE(m_saver->running()) << saver_errors();
}

// The second saver of the display, of the other module, ends at once and
// says so; the first runs on.
TEST_F(DisplayRules, ASecondSaverOfEitherModuleEndsAtOnceAndTheFirstRunsOn) {
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    std::unique_ptr<Child> second = start_other(BRIVEL_BLANK_PROGRAM, m_screen->name(), "second");
    const std::optional<Exit> end = second->wait_exit(5s);
    ASSERT_TRUE(end) << "the second saver ran";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
    EXPECT_EQ(file_text(m_dir.path() / "second"), ALREADY_PREFIX + m_screen->name() + "\n");
    EXPECT_TRUE(m_saver->running()) << saver_errors();
    EXPECT_TRUE(wait_for_title(1s)) << "the first saver no longer shows";
}

// A preview in another program's window is no saver of the display's.
TEST_F(DisplayRules, APreviewDoesNotCount) {
    Display* x = XOpenDisplay(m_screen->name().c_str());
    ASSERT_TRUE(x);
    const ::Window host = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 150, 110, 0, 0, 0);
    XMapWindow(x, host);
    XSync(x, False);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", host);
    std::unique_ptr<Child> preview = start_other(BRIVEL_PROGRAM, m_screen->name(), "preview",
                                                 {{"XSCREENSAVER_WINDOW", id}});
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(preview->running()) << file_text(m_dir.path() / "preview");
    start_saver();
    EXPECT_FALSE(m_saver->wait_exit(1500ms)) << saver_errors();
    EXPECT_EQ(saver_errors().find(ALREADY_PREFIX), std::string::npos) << saver_errors();
    EXPECT_TRUE(preview->running());
    preview.reset();
    XCloseDisplay(x);
}

// A saver on another display is not this display's.
TEST_F(DisplayRules, ASaverOnAnotherDisplayDoesNotCount) {
    VirtualScreen other(SCREEN_WIDTH, SCREEN_HEIGHT, m_dir.path() / "other.log");
    ASSERT_FALSE(other.name().empty()) << other.error();
    std::unique_ptr<Child> elsewhere = start_other(BRIVEL_PROGRAM, other.name(), "elsewhere");
    std::this_thread::sleep_for(700ms);
    ASSERT_TRUE(elsewhere->running()) << file_text(m_dir.path() / "elsewhere");
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    EXPECT_TRUE(m_saver->running());
    EXPECT_EQ(saver_errors().find(ALREADY_PREFIX), std::string::npos) << saver_errors();
    elsewhere.reset();
}

struct Warning {
    const char* name;
    bool option;
};

void PrintTo(const Warning& c, std::ostream* os) {
    *os << c.name;
}

class GrabBreaking : public DisplayRules, public ::testing::WithParamInterface<Warning> {};

// With the option, the dialog opens with a notice over it and a saver says
// the line at its start; without it, neither.
TEST_P(GrabBreaking, IsSaidInTheDialogAndAtTheSaversStart) {
    const Warning& c = GetParam();
    if (find_program("setxkbmap").empty()) GTEST_SKIP() << "setxkbmap is not installed (the setup script installs it)";
    std::vector<std::string> argv{find_program("setxkbmap"), "-layout", "us"};
    if (c.option) argv.insert(argv.end(), {"-option", "grab:break_actions"});
    const std::optional<Exit> set = tool(argv);
    ASSERT_TRUE(set && set->exited && set->code == 0) << "setxkbmap failed";

    start_program("/c");
    const size_t shown = windows_shown(2, c.option ? 8s : 2s);
    if (c.option) {
        ASSERT_EQ(shown, 2u) << "no notice over the dialog: " << saver_errors();
        const std::optional<Image> shot = screenshot();
        if (shot) keep_screenshot(*shot, "grab-break-notice");
    } else {
        EXPECT_EQ(shown, 1u) << "a notice without the option";
    }
    m_saver.reset();

    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    const std::string said = saver_errors();
    if (c.option) {
        EXPECT_EQ(said.rfind("brivel: ", 0), 0u) << said;
        EXPECT_NE(said.find(GRAB_BREAK), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
    } else {
        EXPECT_EQ(said, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Options, GrabBreaking,
                         ::testing::Values(Warning{"with_break_actions", true}, Warning{"without", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
