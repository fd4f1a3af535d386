// The saver as a locker runs it: drawing in the locker's window
// (XSCREENSAVER_WINDOW), its input only the records that the locker sends
// over the channel (BRIVEL_LOCK_FD), its reports coming back there. The
// test is the locker: it makes a black cover over the X screen with the
// saver's window inside it, and holds the other end of the socket pair.
#include "e2e/saver_fixture.h"

#include "kernel/lock_wire.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace e2e {
namespace {

using rt::lock::Input;
using rt::lock::InputMessage;
using rt::lock::Report;
using rt::lock::ReportMessage;

constexpr Rgb FACE = rgb(192, 192, 192);

// The locker's windows: a black cover over the whole screen, and the
// saver's window, a child of it at `place`.
class LockerWindows {
public:
    LockerWindows(const std::string& display, int x, int y, int width, int height)
        : m_display(XOpenDisplay(display.c_str())) {
        if (!m_display) return;
        const ::Window root = DefaultRootWindow(m_display);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
        m_cover = XCreateWindow(m_display, root, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        m_window = XCreateWindow(m_display, m_cover, x, y, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel, &a);
        XMapWindow(m_display, m_window);
        XMapRaised(m_display, m_cover);
        XSync(m_display, False);
    }
    ~LockerWindows() {
        if (m_display) XCloseDisplay(m_display);
    }
    LockerWindows(const LockerWindows&) = delete;
    LockerWindows& operator=(const LockerWindows&) = delete;

    std::string id_in_hex() const {
        char text[32];
        std::snprintf(text, sizeof text, "0x%lx", m_window);
        return text;
    }
    // The server's keycode of a key symbol's name ("b", "Return").
    uint16_t keycode(const char* name) const {
        return static_cast<uint16_t>(XKeysymToKeycode(m_display, XStringToKeysym(name)));
    }

private:
    Display* m_display;
    ::Window m_cover = 0;
    ::Window m_window = 0;
};

class LockedSaver : public SaverOnXvfb {
protected:
    void TearDown() override {
        if (m_channel >= 0) ::close(m_channel);
        SaverOnXvfb::TearDown();
    }

    // Starts the saver in `windows`' saver window with the channel.
    void start_locked(const LockerWindows& windows) {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
        m_channel = pair[0];
        Environment env = saver_environment(m_dir, m_screen->name());
        env["XSCREENSAVER_WINDOW"] = windows.id_in_hex();
        env[rt::lock::FD_VARIABLE] = std::to_string(pair[1]);
        for (const auto& [name, value] : m_extra_env) env[name] = value;
        m_saver.emplace(std::vector<std::string>{BRIVEL_PROGRAM, "/s"}, env, (m_dir.path() / "stdout").string(),
                        (m_dir.path() / "stderr").string(), pair[1]);
        ::close(pair[1]);
        ASSERT_TRUE(m_saver->started());
    }

    void send(Input kind, uint16_t keycode = 0, int x = 0, int y = 0, uint8_t button = 0) {
        InputMessage m;
        m.kind = kind;
        m.keycode = keycode;
        m.button = button;
        m.x = x;
        m.y = y;
        ASSERT_EQ(::send(m_channel, &m, sizeof m, MSG_NOSIGNAL), static_cast<ssize_t>(sizeof m));
    }
    void key(uint16_t keycode) {
        send(Input::key_press, keycode);
        send(Input::key_release, keycode);
    }

    // The next report within `limit`; empty when none came (or the saver
    // closed its end).
    std::optional<Report> next_report(std::chrono::milliseconds limit) {
        pollfd p{m_channel, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
        ReportMessage m;
        if (::recv(m_channel, &m, sizeof m, 0) != static_cast<ssize_t>(sizeof m)) return std::nullopt;
        return m.kind;
    }

    // Waits for `ready`, passing over nothing: it is the saver's first word.
    void expect_ready() {
        const std::optional<Report> r = next_report(8s);
        ASSERT_TRUE(r) << "no report from the saver: " << saver_errors();
        ASSERT_EQ(*r, Report::ready);
    }

    int m_channel = -1;
};

}  // namespace

// Unprotected: ready, pong at once for a ping, the keys that the X server
// types (XTEST) do nothing, a forwarded key closes it and it says so.
TEST_F(LockedSaver, ReportsReadyAnswersPingsAndClosesOnAForwardedKeyAlone) {
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    LockerWindows windows(m_screen->name(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    start_locked(windows);
    expect_ready();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    send(Input::ping);
    EXPECT_EQ(next_report(1s), std::optional<Report>(Report::pong));

    xdotool({"mousemove", "10", "10", "mousemove", "500", "400"});
    xdotool({"key", "a", "Escape"});
    xdotool({"click", "1"});
    EXPECT_FALSE(m_saver->wait_exit(800ms)) << "the X server's input closed the saver";

    key(windows.keycode("a"));
    EXPECT_EQ(next_report(3s), std::optional<Report>(Report::closed)) << saver_errors();
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "a forwarded key did not close the saver";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
}

// The pointer counts over the whole cover, as over every monitor of a
// covering saver's: a movement to where the cover is, outside the saver's
// window, is a movement (clamped to the window it would be none).
TEST_F(LockedSaver, AMovementOutsideTheWindowOverTheCoverCounts) {
    LockerWindows windows(m_screen->name(), 200, 150, 400, 300);
    start_locked(windows);
    expect_ready();
    send(Input::motion, 0, 0, 0);  // the anchor
    EXPECT_FALSE(m_saver->wait_exit(500ms)) << "the first movement closed the saver";
    send(Input::motion, 0, -150, -100);
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "a movement over the cover did not count: " << saver_errors();
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
}

// Protected: a forwarded key brings the prompt up inside the window; the
// password typed through the X server does nothing, typed through the
// channel it unlocks.
TEST_F(LockedSaver, ThePromptShowsInTheWindowAndTheForwardedPasswordUnlocks) {
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    protect();
    LockerWindows windows(m_screen->name(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    start_locked(windows);
    expect_ready();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    key(windows.keycode("space"));
    std::optional<Image> shot;
    const auto until = std::chrono::steady_clock::now() + 5s;
    do {
        std::this_thread::sleep_for(100ms);
        shot = screenshot();
    } while (shot && count_colour(*shot, FACE) < 2000 && std::chrono::steady_clock::now() < until);
    ASSERT_TRUE(shot);
    keep_screenshot(*shot, "locked-prompt");
    EXPECT_GE(count_colour(*shot, FACE), 2000u) << "no prompt in the window";

    xdotool({"type", "brivel"});
    xdotool({"key", "Return"});
    EXPECT_FALSE(m_saver->wait_exit(800ms)) << "the X server's keys unlocked the saver";

    for (const char* k : {"b", "r", "i", "v", "e", "l", "Return"}) key(windows.keycode(k));
    std::optional<Report> r;
    while ((r = next_report(5s)) && *r == Report::pong) {
    }
    EXPECT_EQ(r, std::optional<Report>(Report::unlocked)) << saver_errors();
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "the forwarded password did not unlock the saver";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
}

// The locker gone (its end closed): the saver ends, as in a host's window
// that goes.
TEST_F(LockedSaver, EndsWhenTheLockerGoes) {
    LockerWindows windows(m_screen->name(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    start_locked(windows);
    expect_ready();
    ::close(m_channel);
    m_channel = -1;
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "the saver outlived its locker";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
}

// A channel without a window to draw in: no saver runs.
TEST_F(LockedSaver, AChannelWithoutTheLockersWindowIsRefused) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    m_channel = pair[0];
    Environment env = saver_environment(m_dir, m_screen->name());
    env[rt::lock::FD_VARIABLE] = std::to_string(pair[1]);
    m_saver.emplace(std::vector<std::string>{BRIVEL_PROGRAM, "/s"}, env, "", (m_dir.path() / "stderr").string(),
                    pair[1]);
    ::close(pair[1]);
    const std::optional<Exit> end = m_saver->wait_exit(5s);
    ASSERT_TRUE(end) << "it ran";
    EXPECT_TRUE(end->exited && end->code == 255) << end->describe();
    EXPECT_EQ(saver_errors(),
              "brivel: BRIVEL_LOCK_FD is set without XSCREENSAVER_WINDOW: a saver that a locker starts draws in the "
              "locker's window\n");
}

}  // namespace e2e
