// `brivel-desktop watch`: the saver starts when the X server's idle count
// runs out, not while input keeps coming, at once when forced, one at a
// time, as the settings say even when they change meanwhile; and the X
// server's own settings are put back at the end.
#include "e2e/watch_fixture.h"

#include <X11/Xlib.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(WatchOnXvfb, StartsTheSaverAfterTheDelayWithoutInputAndNotWhileInputComes) {
    write_settings("1", "2");
    start_watch();
    // Input every half second for four seconds, twice the delay.
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(500ms);
        ASSERT_EQ(saver_pid(), 0) << "the saver started while input kept coming";
        xdotool({"mousemove", std::to_string(100 + 50 * (i % 2)), "100"});
    }
    const auto last_input = Clock::now();
    const pid_t saver = wait_for_saver(5s);
    ASSERT_GT(saver, 0) << "no saver after the delay; the watcher said: " << watch_errors();
    EXPECT_GE(Clock::now() - last_input, 1500ms) << "the saver started before the delay was over";
    ASSERT_TRUE(wait_for_colour(FAKE_SAVER_COLOUR, 5s));

    // Input closes the unprotected saver; the count then starts anew, and
    // a second saver follows only after a new delay.
    xdotool({"key", "c"});
    const auto ended = Clock::now();
    const auto until = ended + 3s;
    while (saver_pid() == saver && Clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_NE(saver_pid(), saver) << "the saver did not end at a key";
    const pid_t next = wait_for_saver(5s, saver);
    ASSERT_GT(next, 0) << "no second saver after the next delay";
    EXPECT_GE(Clock::now() - ended, 1500ms) << "the count did not start anew when the saver ended";
    // Without a bus it says so once, and works on.
    EXPECT_EQ(count_of(watch_errors(), "no session bus"), 1) << watch_errors();
}

TEST_F(WatchOnXvfb, ForcedActivationStartsTheSaverAtOnceAndOnlyOne) {
    write_settings("1", "600");
    start_watch();
    ASSERT_TRUE(no_saver_for(500ms));
    xset({"s", "activate"});
    const pid_t saver = wait_for_saver(1s);
    ASSERT_GT(saver, 0) << "xset s activate started no saver: " << watch_errors();
    ASSERT_TRUE(wait_for_colour(FAKE_SAVER_COLOUR, 5s));
    // Asked again while one runs: the same one runs on, alone.
    xset({"s", "activate"});
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(saver_pid(), saver);
    const std::string pid = std::to_string(m_saver->pid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(children), {}), std::to_string(saver) + " ");
}

TEST_F(WatchOnXvfb, ASettingsChangeTakesEffectWithoutARestart) {
    write_settings("1", "600");
    start_watch();
    EXPECT_EQ(x_saver_settings(m_screen->name()).timeout, 600);
    write_settings("1", "2");
    const auto changed = Clock::now();
    while (x_saver_settings(m_screen->name()).timeout != 2 && Clock::now() < changed + 1s)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(x_saver_settings(m_screen->name()).timeout, 2) << "the new delay did not reach the X server in a second";
    EXPECT_GT(wait_for_saver(5s), 0) << "no saver after the new delay: " << watch_errors();
}

// Turned off, or with no saver chosen, nothing starts: neither by idleness
// nor when forced, and the X server does not count.
TEST_F(WatchOnXvfb, NothingStartsWhenTheSaverIsOffOrNoneIsChosen) {
    struct Case {
        const char* what;
        std::string active, saver;
    };
    const Case cases[] = {{"ScreenSaveActive=0", "0", BRIVEL_PROGRAM}, {"no SCRNSAVE.EXE", "1", ""}};
    write_settings("1", "600");
    start_watch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_settings(c.active, "1", c.saver);
        const auto until = Clock::now() + 1s;
        while (x_saver_settings(m_screen->name()).timeout != 0 && Clock::now() < until)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(x_saver_settings(m_screen->name()).timeout, 0);
        xset({"s", "activate"});
        EXPECT_TRUE(no_saver_for(2500ms)) << "a saver started";
    }
    // And on again, with the same watcher.
    write_settings("1", "1");
    EXPECT_GT(wait_for_saver(4s), 0);
}

// What it found is put back only over its own settings: another program's
// `xset s off` (a hold) stays as it was set.
TEST_F(WatchOnXvfb, PutsTheXServersOwnSettingsBackWhenItEnds) {
    struct Case {
        int signal;
        std::vector<std::string> change;  // by another program meanwhile; empty: none
    };
    const Case cases[] = {{SIGTERM, {}}, {SIGINT, {}}, {SIGTERM, {"s", "off"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + (c.change.empty() ? "" : " after xset s " + c.change[1]));
        xset({"s", "1234", "56"});
        xset({"s", "blank"});
        xset({"s", "expose"});
        const XSaverSettings before = x_saver_settings(m_screen->name());
        ASSERT_EQ(before.timeout, 1234);
        write_settings("1", "7");
        start_watch();
        const XSaverSettings during = x_saver_settings(m_screen->name());
        EXPECT_EQ(during.timeout, 7);
        EXPECT_EQ(during.interval, 0);
        EXPECT_EQ(during.prefer_blanking, DontPreferBlanking) << "the X server would blank the screen itself";
        EXPECT_EQ(during.allow_exposures, DontAllowExposures) << "the X server would tile the screen itself";
        if (!c.change.empty()) xset(c.change);
        const XSaverSettings changed = x_saver_settings(m_screen->name());
        ::kill(m_saver->pid(), c.signal);
        const std::optional<Exit> end = m_saver->wait_exit(3s);
        ASSERT_TRUE(end) << "the watcher did not end";
        EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
        EXPECT_EQ(x_saver_settings(m_screen->name()), c.change.empty() ? before : changed);
        m_saver.reset();
    }
}

TEST_F(WatchOnXvfb, ASecondWatcherOnTheDisplaySaysSoAndEnds) {
    write_settings("1", "600");
    start_watch();
    std::string errors;
    const std::optional<Exit> end = run_second_watcher(errors);
    ASSERT_TRUE(end) << "the second watcher did not end";
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe();
    EXPECT_EQ(errors, "brivel-desktop: a watcher already runs on the display " + m_screen->name() + "\n");
    EXPECT_TRUE(m_saver->running()) << "the first watcher ended";
    EXPECT_EQ(x_saver_settings(m_screen->name()).timeout, 600) << "the second watcher changed the settings";
}

// Without an X server: one line, exit code 255.
TEST(WatchWithoutX, SaysSoInOneLineAndEndsWith255) {
    TempDir dir;
    for (const char* display : {":64999", ""}) {
        SCOPED_TRACE(display);
        Environment env = saver_environment(dir, display);
        env.erase("DBUS_SESSION_BUS_ADDRESS");
        const std::string err = (dir.path() / "err").string();
        Child watcher({BRIVEL_DESKTOP, "watch"}, env, "", err);
        const std::optional<Exit> end = watcher.wait_exit(5s);
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->exited && end->code == 255) << end->describe();
        std::ifstream in(err);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(count_of(text, "\n"), 1) << text;
        EXPECT_TRUE(text.starts_with("brivel-desktop: ")) << text;
        EXPECT_NE(text.find(*display ? "cannot open the X display :64999" : "DISPLAY is not set"), std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace e2e
