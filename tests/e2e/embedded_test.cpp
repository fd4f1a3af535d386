// The saver inside another program's window, as a host of savers runs it:
// XSCREENSAVER_WINDOW names the window, whose size is the screen; the host
// owns the input, so nothing closes the saver but the host, which destroys
// the window or sends SIGTERM, and the saver then ends with exit code 0,
// saying nothing.
#include "e2e/attacker.h"
#include "e2e/saver_fixture.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace std::chrono_literals;

namespace e2e {
namespace {

// A host's window at the screen's corner, taking the input itself as a
// host does.
class HostWindow {
public:
    HostWindow(const std::string& display, int width, int height) : m_display(XOpenDisplay(display.c_str())) {
        if (!m_display) return;
        XSetWindowAttributes a{};
        a.event_mask = KeyPressMask | ButtonPressMask | StructureNotifyMask;
        a.override_redirect = True;
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWEventMask | CWOverrideRedirect, &a);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~HostWindow() {
        if (m_display) XCloseDisplay(m_display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    std::string id_in_hex() const {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", m_window);
        return text;
    }
    void destroy() {
        XDestroyWindow(m_display, m_window);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    ::Window m_window = 0;
};

// The pixels inside the window (at the screen's corner) that differ from the
// title placed where the program puts it on a screen of the window's size
// (moved by dx, dy).
size_t title_mismatches_in(const Image& shot, int width, int height, int dx = 0, int dy = 0) {
    const Image& title = title_picture();
    const int left = width / 2 - 185 + dx, top = height / 2 - 180 + dy;
    size_t wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int px = x - left, py = y - top;
            const bool in_title = px >= 0 && py >= 0 && px < title.width && py < title.height;
            wrong += shot.at(x, y) != (in_title ? title.at(px, py) : BLACK);
        }
    return wrong;
}

class InAHostsWindow : public SaverOnXvfb {
protected:
    // Starts the saver in a host window of that size and waits until it
    // shows the title there; false if it never does. The window is named in
    // the environment, or with the option a saver daemon puts after the
    // switch.
    bool start_in(HostWindow& host, int width, int height, const char* option = nullptr) {
        if (option)
            start_program(std::vector<std::string>{"/s", option, host.id_in_hex(), "-root"});
        else {
            m_extra_env["XSCREENSAVER_WINDOW"] = host.id_in_hex();
            start_saver();
        }
        const auto until = std::chrono::steady_clock::now() + 8s;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<Image> shot = screenshot();
            if (shot && title_mismatches_in(*shot, width, height) == 0) {
                keep_screenshot(*shot, "host-window-" + std::to_string(width) + "x" + std::to_string(height));
                return true;
            }
            if (!m_saver->running()) return false;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
};

}  // namespace

TEST_F(InAHostsWindow, DrawsThereTakesNoInputAndEndsWhenTheWindowGoes) {
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    protect();
    HostWindow host(m_screen->name(), 640, 480);
    ASSERT_TRUE(start_in(host, 640, 480)) << saver_errors();
    // No grab: another program takes the keyboard and the pointer at will.
    {
        GrabProbe probe(m_screen->name());
        std::this_thread::sleep_for(300ms);
        EXPECT_GT(probe.keyboard_taken(), 0) << "the saver grabbed the keyboard";
        EXPECT_GT(probe.pointer_taken(), 0) << "the saver grabbed the pointer";
    }
    // Keys, clicks and movements are the host's: no prompt, no end.
    xdotool({"mousemove", "300", "200"});
    xdotool({"key", "a"});
    xdotool({"click", "1"});
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(m_saver->running()) << "input ended the saver";
    // Still the title alone, within its three seconds: no prompt over it.
    const std::optional<Image> shot = screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(title_mismatches_in(*shot, 640, 480), 0u) << "a protected saver asked for the password";

    host.destroy();
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "the saver did not end with its window";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
    EXPECT_EQ(saver_errors(), "");
}

// The saver daemon's own options after the switch: -window-id (or
// --window-id) and -root. The switch is then still the saver's.
TEST_F(InAHostsWindow, ASaverDaemonsWindowOptionIsTakenAfterTheSwitch) {
    for (const char* option : {"-window-id", "--window-id"}) {
        SCOPED_TRACE(option);
        HostWindow host(m_screen->name(), 320, 240);
        ASSERT_TRUE(start_in(host, 320, 240, option)) << saver_errors();
        host.destroy();
        const std::optional<Exit> end = m_saver->wait_exit(5s);
        ASSERT_TRUE(end) << "the saver did not end with its window";
        EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
        EXPECT_EQ(saver_errors(), "");
    }
}

TEST_F(InAHostsWindow, EndsWithExitCodeZeroOnSigterm) {
    HostWindow host(m_screen->name(), 320, 240);
    ASSERT_TRUE(start_in(host, 320, 240)) << saver_errors();
    ASSERT_EQ(::kill(m_saver->pid(), SIGTERM), 0);
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "SIGTERM did not end the saver";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
    EXPECT_EQ(saver_errors(), "");
}

// A preview's size: the title by the same rule, cut by the window's edges;
// then the first frame of the bounce in its place, which (the picture
// being larger than the screen) turns back at every step, a pixel each way.
TEST_F(InAHostsWindow, APreviewSizedWindowShowsTheTitleAndTheBounce) {
    HostWindow host(m_screen->name(), 150, 110);
    ASSERT_TRUE(start_in(host, 150, 110)) << saver_errors();
    std::this_thread::sleep_for(3500ms);
    EXPECT_TRUE(m_saver->running()) << saver_errors();
    const std::optional<Image> shot = screenshot();
    ASSERT_TRUE(shot);
    size_t best = SIZE_MAX;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) best = std::min(best, title_mismatches_in(*shot, 150, 110, dx, dy));
    EXPECT_EQ(best, 0u) << "the bouncing picture is not a pixel from the title's place";
}

// The host's window keeps no picture of its own: what another window
// covered for a moment is drawn again when that window goes.
TEST_F(InAHostsWindow, WhatAnotherWindowCoveredIsDrawnAgain) {
    HostWindow host(m_screen->name(), 640, 480);
    ASSERT_TRUE(start_in(host, 640, 480)) << saver_errors();
    WindowAttacker attacker(m_screen->name());
    ASSERT_TRUE(attacker.ok());
    attacker.destroy(attacker.cover(100, 100, 400, 300, true));
    bool whole = false;
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (!whole && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        const std::optional<Image> shot = screenshot();
        whole = shot && title_mismatches_in(*shot, 640, 480) == 0;
    }
    EXPECT_TRUE(whole) << "the part that was covered stays black";
}

// The host destroys its window while the saver starts and draws its first
// pictures, at a different moment each run: the saver always ends with 0
// and says nothing. (Only a window already gone when the saver first looks
// at it is told of, as one that is not there.)
TEST_F(InAHostsWindow, AWindowThatGoesWhileTheSaverStartsEndsItQuietly) {
    for (int run = 0; run < 24; ++run) {
        const auto after = std::chrono::milliseconds(30 + 5 * run);
        SCOPED_TRACE(std::to_string(after.count()) + " ms after the start");
        HostWindow host(m_screen->name(), 320, 240);
        m_extra_env["XSCREENSAVER_WINDOW"] = host.id_in_hex();
        start_saver();
        std::this_thread::sleep_for(after);
        host.destroy();
        const std::optional<Exit> end = m_saver->wait_exit(5s);
        ASSERT_TRUE(end) << "the saver did not end with its window";
        const std::string said = saver_errors();
        if (said == "brivel: XSCREENSAVER_WINDOW=" + host.id_in_hex() + " is not a window of this display\n") continue;
        EXPECT_TRUE(end->exited && end->code == 0) << end->describe() << "; it said: " << said;
        EXPECT_EQ(said, "");
    }
}

TEST_F(InAHostsWindow, AWindowThatIsNotThereIsSaidAndEndsTheProgram) {
    m_extra_env["XSCREENSAVER_WINDOW"] = "0x7ffffff";
    start_saver();
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited && end->code == 255) << end->describe();
    EXPECT_EQ(saver_errors(), "brivel: XSCREENSAVER_WINDOW=0x7ffffff is not a window of this display\n");
}

}  // namespace e2e
