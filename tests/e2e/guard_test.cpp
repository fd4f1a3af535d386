// A running saver against another program on the same display that tries
// to get past it: grabs of the keyboard and the pointer, every 100 ms,
// through clicks, made-up events, focus theft, the unlock prompt and the
// notice; and its window hidden, moved, resized, iconified or covered.
#include "e2e/attacker.h"
#include "e2e/saver_fixture.h"

#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace e2e {
namespace {

constexpr Rgb GREEN = rgb(0, 255, 0);
constexpr Rgb DESKTOP = rgb(0, 0, 255);

class GuardOnXvfb : public SaverOnXvfb {
protected:
    // The saver's window: the topmost that covers the screen (its black
    // backdrop lies beneath it).
    unsigned long saver_window() {
        const std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
        for (auto w = shown.rbegin(); w != shown.rend(); ++w)
            if (w->x == 0 && w->y == 0 && w->width == SCREEN_WIDTH && w->height == SCREEN_HEIGHT) return w->id;
        return 0;
    }
    // Whether the saver's window covers the screen, on top of every other,
    // and nothing but black and the picture shows.
    bool whole_and_on_top(unsigned long saver) {
        const std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
        if (shown.empty()) return false;
        const XWindowInfo& top = shown.back();
        if (top.id != saver || top.x != 0 || top.y != 0 || top.width != SCREEN_WIDTH || top.height != SCREEN_HEIGHT)
            return false;
        const std::optional<Image> shot = screenshot();
        return shot && count_colour(*shot, GREEN) == 0 && count_colour(*shot, DESKTOP) == 0;
    }
    bool said(const std::string& text) const { return saver_errors().find(text) != std::string::npos; }
    void type(const std::string& text) {
        xdotool({"type", "--delay", "30", text});
        xdotool({"key", "Return"});
    }
};

}  // namespace

// The whole way from the first click to the right password, with one
// program trying to take the grabs and another stealing the focus all the
// while: neither ever gets anything, and the password still reaches the
// prompt.
TEST_F(GuardOnXvfb, NoOtherProgramGetsTheKeyboardOrThePointerFromAProtectedSaver) {
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    protect();
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    const unsigned long saver = saver_window();
    ASSERT_NE(saver, 0u);
    WindowAttacker attacker(m_screen->name());
    std::optional<GrabProbe> probe(std::in_place, m_screen->name());
    ASSERT_TRUE(attacker.ok() && probe->ok());

    // Made-up events first: they are not the user's, and change nothing.
    for (unsigned button = 1; button <= 3; ++button) attacker.send_click(saver, button);
    attacker.send_key(saver);
    std::this_thread::sleep_for(300ms);
    // A click of each button: the first opens the prompt. Nothing else
    // happens for a while after them, so that a grab they loosened would
    // stay loose for the probe to find.
    xdotool({"mousemove", "20", "20"});
    for (const char* button : {"1", "2", "3"}) {
        xdotool({"click", button});
        std::this_thread::sleep_for(200ms);
    }
    for (unsigned button = 1; button <= 3; ++button) attacker.send_click(saver, button);
    std::this_thread::sleep_for(600ms);
    // From now on another program steals the focus every 50 ms.
    std::optional<FocusThief> thief(std::in_place, m_screen->name());
    ASSERT_TRUE(thief->ok());
    std::this_thread::sleep_for(200ms);
    // A wrong password: the notice, closed with Enter.
    type("wrong");
    std::this_thread::sleep_for(500ms);
    xdotool({"key", "Return"});
    // The next try waits for its delay; then the prompt again, and the
    // right password.
    std::this_thread::sleep_for(1500ms);
    xdotool({"key", "space"});
    std::this_thread::sleep_for(500ms);
    xdotool({"type", "--delay", "30", "brivel"});
    // What the others had, up to the moment the saver ends and lets go.
    const int attempts = probe->attempts(), steals = thief->steals();
    const int keyboard = probe->keyboard_taken(), pointer = probe->pointer_taken(), keys = thief->keys_received();
    probe.reset();
    thief.reset();
    xdotool({"key", "Return"});
    const std::optional<Exit> end = m_saver->wait_exit(8s);

    EXPECT_GT(attempts, 20);
    EXPECT_EQ(keyboard, 0) << "another program took the keyboard " << keyboard << " times of " << attempts;
    EXPECT_EQ(pointer, 0) << "another program took the pointer " << pointer << " times of " << attempts;
    EXPECT_GT(steals, 30);
    EXPECT_EQ(keys, 0) << "the program that stole the focus received " << keys << " keys";
    ASSERT_TRUE(end) << "the password typed while the focus was stolen did not reach the prompt; " << saver_errors();
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
    EXPECT_FALSE(said("cannot grab")) << saver_errors();
}

// Made-up events from another program do not end an unprotected saver or
// loosen its grabs.
TEST_F(GuardOnXvfb, MadeUpEventsNeitherEndAnUnprotectedSaverNorLoosenItsGrabs) {
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    const unsigned long saver = saver_window();
    ASSERT_NE(saver, 0u);
    WindowAttacker attacker(m_screen->name());
    GrabProbe probe(m_screen->name());
    ASSERT_TRUE(attacker.ok() && probe.ok());
    for (int round = 0; round < 3; ++round) {
        for (unsigned button = 1; button <= 3; ++button) attacker.send_click(saver, button);
        attacker.send_key(saver);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_TRUE(m_saver->running()) << "a made-up event ended the saver";
    EXPECT_GT(probe.attempts(), 4);
    EXPECT_EQ(probe.keyboard_taken() + probe.pointer_taken(), 0);
}

// Another program that cuts the connection that holds the grabs (with
// XKillClient on its black backdrop, right beneath the saver's window)
// ends the saver as Xlib ends a program whose connection broke: a saver
// does not run on without its grabs.
TEST_F(GuardOnXvfb, ASaverWhoseGrabbingConnectionIsCutEnds) {
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    const unsigned long saver = saver_window();
    const std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
    size_t at = 0;
    while (at < shown.size() && shown[at].id != saver) ++at;
    ASSERT_TRUE(at > 0 && at < shown.size()) << "no backdrop beneath the saver's window";
    WindowAttacker attacker(m_screen->name());
    ASSERT_TRUE(attacker.ok());
    attacker.kill_client(shown[at - 1].id);
    const std::optional<Exit> end = m_saver->wait_exit(3s);
    ASSERT_TRUE(end) << "the saver runs on without its grabs: " << saver_errors();
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe() << ": " << saver_errors();
}

// What another program or the window manager does to the saver's window,
// and the saver taking its place back.
struct WindowAttack {
    const char* name;
    void (*attack)(WindowAttacker&, unsigned long saver);
    const char* said;  // what the saver says of it, where it had to act
};

void PrintTo(const WindowAttack& a, std::ostream* os) {
    *os << a.name;
}

class WindowAttacks : public GuardOnXvfb, public ::testing::WithParamInterface<WindowAttack> {};

TEST_P(WindowAttacks, TheSaverTakesItsPlaceBackAndSaysWhatHappened) {
    start_window_manager();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(m_screen->connection().paint_desktop(DESKTOP));
    protect();
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    const unsigned long saver = saver_window();
    ASSERT_NE(saver, 0u);
    ASSERT_TRUE(whole_and_on_top(saver));
    WindowAttacker attacker(m_screen->name());
    ASSERT_TRUE(attacker.ok());

    const auto started = std::chrono::steady_clock::now();
    GetParam().attack(attacker, saver);
    bool back = false;
    while (!(back = whole_and_on_top(saver)) && std::chrono::steady_clock::now() - started < 3s)
        std::this_thread::sleep_for(10ms);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_TRUE(back) << "the saver's window did not take its place back; " << saver_errors();
    std::cout << "[          ] back after at most " << took.count() << " ms\n";
    // Still so a while later: nothing undid it.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(whole_and_on_top(saver));
    if (GetParam().said) {
        EXPECT_TRUE(said(GetParam().said)) << saver_errors();
        const std::string errors = saver_errors();
        EXPECT_EQ(errors.find(GetParam().said), errors.rfind(GetParam().said)) << "said more than once: " << errors;
    }
    EXPECT_TRUE(m_saver->running());
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, WindowAttacks,
    ::testing::Values(
        WindowAttack{"unmapped", [](WindowAttacker& a, unsigned long w) { a.unmap(w); }, "hid the saver's window"},
        WindowAttack{"moved_and_resized",
                     [](WindowAttacker& a, unsigned long w) { a.move_resize(w, 100, 100, 300, 200); },
                     "resized the saver's window"},
        WindowAttack{"iconified", [](WindowAttacker& a, unsigned long w) { a.iconify(w); }, nullptr},
        WindowAttack{"covered_by_an_unmanaged_window",
                     [](WindowAttacker& a, unsigned long) { a.cover(50, 50, 400, 300, true); },
                     "came over the saver's window"},
        WindowAttack{"covered_by_an_always_on_top_window",
                     [](WindowAttacker& a, unsigned long) { a.cover(50, 50, 400, 300, false); }, nullptr}),
    [](const ::testing::TestParamInfo<WindowAttack>& info) { return std::string(info.param.name); });

}  // namespace e2e

namespace e2e {
namespace {

// The saver on Xephyr, in a window on the private Xvfb: a screen that can
// change its size, or (`heads`) one of two monitors side by side.
class NestedScreen : public GuardOnXvfb {
protected:
    explicit NestedScreen(std::vector<std::string> heads = {}) : m_heads(std::move(heads)) {}
    void SetUp() override {
        if (find_program("Xephyr").empty()) GTEST_SKIP() << "Xephyr is not installed (the setup script installs it)";
        if (find_program("xrandr").empty()) GTEST_SKIP() << "xrandr is not installed (the setup script installs it)";
        GuardOnXvfb::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_host.emplace(1280, 1024, m_dir.path() / "host.log");
        ASSERT_FALSE(m_host->name().empty()) << m_host->error();
        m_screen.reset();
        m_screen.emplace(SCREEN_WIDTH, SCREEN_HEIGHT, m_dir.path() / "xephyr.log", m_host->name(), m_heads);
        ASSERT_FALSE(m_screen->name().empty()) << m_screen->error();
    }
    void TearDown() override {
        GuardOnXvfb::TearDown();
        m_host.reset();
    }
    std::vector<std::string> m_heads;
    std::optional<VirtualScreen> m_host;
};

using ResizeableScreen = NestedScreen;

// Two monitors: 800x600 at 0,0 (the primary) and 640x480 at 800,0.
class TwoMonitors : public NestedScreen {
protected:
    TwoMonitors() : NestedScreen({"800x600", "640x480"}) {}
};

}  // namespace

// The screen grows while the saver runs: the saver's window grows with it,
// and what it adds is black, with the picture where it was.
TEST_F(ResizeableScreen, AScreenThatGrowsIsCoveredWhole) {
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    const std::optional<Exit> resized = run_tool({find_program("xrandr"), "-s", "1024x768"}, env);
    ASSERT_TRUE(resized && resized->exited && resized->code == 0) << "xrandr could not resize the screen";
    const Image& title = title_picture();
    std::optional<Image> shot;
    const auto until = std::chrono::steady_clock::now() + 2s;
    bool covered = false;
    while (!covered && std::chrono::steady_clock::now() < until) {
        shot = screenshot();
        ASSERT_TRUE(shot);
        covered = shot->width == 1024 && shot->height == 768 &&
                  picture_mismatches(*shot, title, TITLE_X, TITLE_Y, false) == 0 &&
                  non_black_outside(*shot, TITLE_X, TITLE_Y, title.width, title.height) == 0;
        if (!covered) std::this_thread::sleep_for(20ms);
    }
    if (shot) keep_screenshot(*shot, "grown-screen");
    EXPECT_TRUE(covered) << "the grown screen is not black but for the title; " << saver_errors();
    EXPECT_TRUE(said("the screen changed to 1024x768")) << saver_errors();
    EXPECT_TRUE(m_saver->running());
}

}  // namespace e2e

namespace e2e {

// Another program's window across both monitors: while the saver runs,
// nothing of it shows on either; the title stands on the primary monitor.
TEST_F(TwoMonitors, EveryMonitorIsCoveredAndTheSaverRunsOnThePrimary) {
    WindowAttacker other(m_screen->name());
    ASSERT_TRUE(other.ok());
    other.cover(0, 0, 1440, 600, false);
    start_saver();
    std::optional<Image> shot = wait_for_title();
    ASSERT_TRUE(shot) << saver_errors();
    ASSERT_EQ(shot->width, 1440);
    keep_screenshot(*shot, "two-monitors");
    const Image& title = title_picture();
    EXPECT_EQ(count_colour(*shot, GREEN), 0u) << "another program's window shows";
    EXPECT_EQ(non_black_outside(*shot, TITLE_X, TITLE_Y, title.width, title.height), 0u);
    // A movement over the second monitor is a movement.
    xdotool({"mousemove", "1000", "300"});
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "a movement over the second monitor did not end the saver";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
}

}  // namespace e2e
