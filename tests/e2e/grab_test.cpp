// The grabs of a running saver on a real X display: while it covers the
// screen no other program can have the keyboard or the pointer, and when
// another program holds them first the saver says so and takes them as
// soon as they are free.
#include "e2e/keyboard_setup.h"
#include "e2e/saver_fixture.h"
#include "e2e/x11_screenshot.h"

#include <fstream>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace e2e {
namespace {

constexpr int ALREADY_GRABBED = 1;  // the X server's answer to a grab held by another client

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class GrabOnXvfb : public SaverOnXvfb {
protected:
    // Whether another client is refused both grabs because one holds them;
    // a grab that it is given after all is let go of at once.
    bool both_refused() {
        XConnection& x = m_screen->connection();
        int keyboard = 0, pointer = 0;
        const bool got_keyboard = x.grab_keyboard(keyboard);
        const bool got_pointer = x.grab_pointer(pointer);
        if (got_keyboard || got_pointer) x.release_grabs();
        return keyboard == ALREADY_GRABBED && pointer == ALREADY_GRABBED;
    }
    bool said(const std::string& text) const { return saver_errors().find(text) != std::string::npos; }
};

}  // namespace

TEST_F(GrabOnXvfb, AProtectedSaverHoldsTheKeyboardAndThePointer) {
    protect();
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    EXPECT_TRUE(eventually([&] { return both_refused(); })) << "another program could grab the keyboard or pointer";
    // Held, not only taken once: still so a while later, after the
    // window's focus events.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(both_refused());
    EXPECT_FALSE(said("cannot grab")) << saver_errors();
}

TEST_F(GrabOnXvfb, AGrabHeldByAnotherProgramIsSaidAndTakenWhenItIsFree) {
    protect();
    XConnection& other = m_screen->connection();
    int status = 0;
    ASSERT_TRUE(other.grab_keyboard(status)) << status;
    ASSERT_TRUE(other.grab_pointer(status)) << status;
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    EXPECT_TRUE(eventually([&] {
        return said("cannot grab the keyboard: another program holds it") &&
               said("cannot grab the pointer: another program holds it");
    })) << saver_errors();
    ASSERT_TRUE(m_saver->running()) << "the saver ended without its grabs";

    other.release_grabs();
    EXPECT_TRUE(eventually([&] { return said("the keyboard is grabbed now") && said("the pointer is grabbed now"); }))
        << saver_errors();
    EXPECT_TRUE(both_refused());
    EXPECT_TRUE(m_saver->running());
}

// A server that lets a key chord break every grab (XF86Ungrab, with
// grab:break_actions) tells of it: the saver takes both again at once,
// without waiting for its occasional confirmation of one grab at a time.
TEST_F(GrabOnXvfb, GrabsThatTheServerEndsAreTakenAgainAtOnce) {
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    const std::optional<bool> set = set_keyboard(m_screen->name(), {"-option", "grab:break_actions"});
    if (!set) GTEST_SKIP() << "setxkbmap is not installed (the setup script installs it)";
    ASSERT_TRUE(*set) << "setxkbmap failed";
    protect();
    start_saver();
    ASSERT_TRUE(wait_for_title()) << saver_errors();
    ASSERT_TRUE(eventually([&] { return both_refused(); }));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        xdotool({"key", "ctrl+alt+KP_Divide"});
        EXPECT_TRUE(eventually([&] { return both_refused(); }, 1s)) << "the grabs were not taken again; "
                                                                     << saver_errors();
    }
    EXPECT_TRUE(m_saver->running());
}

}  // namespace e2e
