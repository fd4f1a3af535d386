// The Wayland display's parts that need no compositor: where points on the
// outputs' surfaces lie on the screen, the compositor's socket as the
// display's name, keys of real xkb layouts through the shared keysym
// decoding, and the locker channel's reports.
#if __has_include("display/wayland/output_layout.h")

#include "display/keys/keysym_table.h"
#include "display/wayland/connection.h"
#include "display/wayland/key_repeat.h"
#include "display/wayland/locker_link.h"
#include "display/wayland/output_layout.h"
#include "display/wayland/xkb_keys.h"

#include "kernel/us_keyboard.h"

#include <windows.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace rt::wl {
namespace {

// Two outputs as sway lays them out: the screen's at 0,0, another on its
// right; and the same with the screen's output away from the layout's
// origin, with a third one above-left of it.
TEST(WaylandOutputLayout, PointsOnEveryOutputRunOnFromTheScreen) {
    struct Case {
        const char* what;
        Rect first, output;
        double x, y;
        int scale;
        Point screen;
    };
    const Case cases[] = {
        {"on the screen's output", {0, 0, 1024, 768}, {0, 0, 1024, 768}, 10, 20, 1, {10, 20}},
        {"within a pixel", {0, 0, 1024, 768}, {0, 0, 1024, 768}, 10.75, 20.25, 1, {10, 20}},
        {"on the output to its right", {0, 0, 1024, 768}, {1024, 0, 1824, 600}, 5, 7, 1, {1029, 7}},
        {"screen away from the origin", {1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, 0, 0, 1, {0, 0}},
        {"an output left of and above it", {1920, 200, 3200, 1224}, {0, 0, 1920, 1080}, 100, 100, 1, {-1820, -100}},
        // A screen at the output's own pixels, two to a unit of the layout:
        // the half unit is a pixel of its own, and the outputs beside it
        // lie twice as far.
        {"at scale 2", {0, 0, 512, 384}, {0, 0, 512, 384}, 10.5, 20.25, 2, {21, 40}},
        {"right of a screen at scale 2", {0, 0, 512, 384}, {512, 0, 1312, 600}, 5, 7, 2, {1034, 14}},
        {"left of a screen at scale 2", {100, 0, 612, 384}, {0, 0, 100, 100}, 99.75, 0, 2, {-1, 0}},
    };
    for (const Case& c : cases) {
        const OutputLayout layout(c.first, c.scale);
        EXPECT_EQ(layout.to_screen(c.output, c.x, c.y), c.screen) << c.what;
    }
}

TEST(WaylandOutputLayout, PointerBoundsCoverEveryOutput) {
    const OutputLayout layout(Rect{1024, 0, 2048, 768});
    const Rect screen{0, 0, 1024, 768};
    const std::vector<Rect> outputs{{1024, 0, 2048, 768}, {0, 100, 1024, 700}, {2048, 0, 2848, 900}};
    EXPECT_EQ(layout.pointer_bounds(outputs, screen), (Rect{-1024, 0, 1824, 900}));
    // An output that went (or has no size yet) counts for nothing.
    const std::vector<Rect> alone{{1024, 0, 2048, 768}, {}};
    EXPECT_EQ(layout.pointer_bounds(alone, screen), screen);
    // At scale 2 the screen is the first output's pixels and the second,
    // 800x600 in the layout, is 1600x1200 of the screen's beside it.
    const OutputLayout dense(Rect{0, 0, 512, 384}, 2);
    const std::vector<Rect> two{{0, 0, 512, 384}, {512, 0, 1312, 600}};
    EXPECT_EQ(dense.pointer_bounds(two, Rect{0, 0, 1024, 768}), (Rect{0, 0, 2624, 1200}));
}

TEST(WaylandDisplayName, IsTheSocketLibwaylandConnectsTo) {
    EXPECT_EQ(socket_path("wayland-1", "/run/user/1000"), "/run/user/1000/wayland-1");
    EXPECT_EQ(socket_path(std::nullopt, "/run/user/1000"), "/run/user/1000/wayland-0");
    EXPECT_EQ(socket_path("/tmp/elsewhere/wl-7", "/run/user/1000"), "/tmp/elsewhere/wl-7");
}

// A keymap of a real layout, as a compositor sends it, and its state.
class XkbLayout {
public:
    explicit XkbLayout(const char* layout) {
        m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        m_keymap = xkb_keymap_new_from_names(m_context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (m_keymap) m_state = xkb_state_new(m_keymap);
    }
    ~XkbLayout() {
        xkb_state_unref(m_state);
        xkb_keymap_unref(m_keymap);
        xkb_context_unref(m_context);
    }
    bool ok() const { return m_state != nullptr; }
    // Holds or lets go of a key (a modifier).
    void hold(uint32_t code, bool down) { xkb_state_update_key(m_state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP); }
    XKey press(uint32_t code) { return xkb_key(m_keymap, m_state, code, true); }

private:
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
};

// evdev's codes + 8.
constexpr uint32_t KEY_1 = 10, KEY_Q = 24, KEY_A = 38, KEY_SEMICOLON = 47, KEY_RETURN = 36, KEY_LEFT_SHIFT = 50,
                   KEY_LEFT_CTRL = 37, KEY_KP_1 = 87, KEY_NUM_LOCK = 77, KEY_F5 = 71;

TEST(WaylandKeys, RealLayoutsGiveTheCodesAndCharactersOfX11) {
    struct Case {
        const char* layout;
        std::vector<uint32_t> held;
        uint32_t code;
        uint16_t vk;
        std::string chars;
    };
    const Case cases[] = {
        {"us", {}, KEY_A, 'A', "a"},
        {"us", {KEY_LEFT_SHIFT}, KEY_A, 'A', "A"},
        {"us", {KEY_LEFT_CTRL}, KEY_A, 'A', "\x01"},
        {"us", {}, KEY_RETURN, VK_RETURN, "\r"},
        {"us", {}, KEY_SEMICOLON, VK_US_SEMICOLON, ";"},
        // Punctuation by the key's own first symbol, whatever Shift selects.
        {"us", {KEY_LEFT_SHIFT}, KEY_SEMICOLON, VK_US_SEMICOLON, ":"},
        {"us", {}, KEY_F5, VK_F5, ""},
        // The keypad by the symbol Num Lock selects.
        {"us", {}, KEY_KP_1, VK_END, ""},
        // The French layout's A key is Q, its digit row shifted digits.
        {"fr", {}, KEY_Q, 'A', "a"},
        {"fr", {}, KEY_1, '1', "&"},
        {"de", {}, KEY_SEMICOLON, VK_UNASSIGNED, "\xF6"},  // o-umlaut, in the code page
    };
    for (const Case& c : cases) {
        XkbLayout layout(c.layout);
        ASSERT_TRUE(layout.ok()) << "no xkb data for " << c.layout;
        for (uint32_t h : c.held) layout.hold(h, true);
        const XKey key = layout.press(c.code);
        EXPECT_EQ(key.vk, c.vk) << c.layout << " key " << c.code;
        EXPECT_EQ(key.chars, c.chars) << c.layout << " key " << c.code;
    }
}

TEST(WaylandKeys, NumLockMakesTheKeypadDigits) {
    XkbLayout layout("us");
    ASSERT_TRUE(layout.ok());
    layout.hold(KEY_NUM_LOCK, true);
    layout.hold(KEY_NUM_LOCK, false);
    const XKey key = layout.press(KEY_KP_1);
    EXPECT_EQ(key.vk, VK_NUMPAD0 + 1);
    EXPECT_EQ(key.chars, "1");
}

// A held key repeats after the delay at the rate, until it is released;
// nothing is due while no key repeats.
TEST(WaylandKeyRepeat, RepeatsAHeldKeyAtTheCompositorsPace) {
    KeyRepeat r;
    r.set_info(25, 600);  // every 40 ms after 600
    EXPECT_EQ(r.due(), std::nullopt);
    r.pressed(38, true, 1000);
    EXPECT_EQ(r.due(), 1600u);
    EXPECT_EQ(r.take(1599), std::nullopt);
    EXPECT_EQ(r.take(1600), 38u);
    EXPECT_EQ(r.due(), 1640u);
    // Busy past several repeats: one, and the next from now.
    EXPECT_EQ(r.take(2000), 38u);
    EXPECT_EQ(r.take(2000), std::nullopt);
    r.released(50);  // another key's release changes nothing
    EXPECT_TRUE(r.due());
    r.released(38);
    EXPECT_EQ(r.due(), std::nullopt);
}

TEST(WaylandKeyRepeat, KeysThatDoNotRepeatAndNoRateGiveNoDeadline) {
    KeyRepeat r;
    r.pressed(38, true, 0);
    r.pressed(50, false, 10);  // Shift after A: A stops
    EXPECT_EQ(r.due(), std::nullopt);
    r.pressed(38, true, 20);
    r.set_info(0, 600);
    EXPECT_EQ(r.due(), std::nullopt);
    r.pressed(38, true, 30);
    EXPECT_EQ(r.due(), std::nullopt);
}

// The saver's end of a locker's channel, and the locker's.
class Channel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, m_fds), 0);
        m_channel = std::make_unique<LockChannel>(m_fds[0], 0, 0, false);
    }
    void TearDown() override {
        close(m_fds[0]);
        if (m_fds[1] >= 0) close(m_fds[1]);
    }
    void send(lock::Input kind) {
        lock::InputMessage m;
        m.kind = kind;
        ASSERT_EQ(write(m_fds[1], &m, sizeof m), static_cast<ssize_t>(sizeof m));
    }
    std::vector<lock::Report> reports() {
        std::vector<lock::Report> out;
        lock::ReportMessage r;
        while (read(m_fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) out.push_back(r.kind);
        return out;
    }

    int m_fds[2] = {-1, -1};
    std::unique_ptr<LockChannel> m_channel;
};

TEST_F(Channel, EveryPingIsAnsweredAndInputRecordsArePassedOver) {
    LockerLink link(*m_channel);
    send(lock::Input::ping);
    send(lock::Input::key_press);
    send(lock::Input::motion);
    send(lock::Input::ping);
    link.receive();
    EXPECT_EQ(reports(), (std::vector<lock::Report>{lock::Report::pong, lock::Report::pong}));
    EXPECT_FALSE(link.closed());
}

TEST_F(Channel, ReadyIsReportedOnce) {
    LockerLink link(*m_channel);
    link.shown();
    link.shown();
    EXPECT_EQ(reports(), (std::vector<lock::Report>{lock::Report::ready}));
}

TEST_F(Channel, AClosedChannelIsNoLongerWaitedOn) {
    LockerLink link(*m_channel);
    close(m_fds[1]);
    m_fds[1] = -1;
    link.receive();
    EXPECT_TRUE(link.closed());
    EXPECT_EQ(link.fd(), -1);
}

}  // namespace
}  // namespace rt::wl

#endif
