// The unlock prompt on a real X display: a protected saver asks for the
// password when a key is pressed, and the password typed at the prompt
// ends it.
#include "e2e/saver_fixture.h"

#include <fstream>
#include <thread>

using namespace std::chrono_literals;

namespace e2e {

namespace {

bool have_xdotool() {
    return !find_program("xdotool").empty();
}

}  // namespace

TEST_F(SaverOnXvfb, UnlocksWithThePasswordTypedAtThePrompt) {
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    protect();
    start_saver();
    ASSERT_TRUE(wait_for_title());
    xdotool({"key", "space"});
    std::optional<Image> shot;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(100ms);
        shot = screenshot();
        if (shot && grey_around_centre(*shot) > 500) break;
    }
    ASSERT_TRUE(shot);
    keep_screenshot(*shot, "unlock-prompt");
    EXPECT_GT(grey_around_centre(*shot), 500u) << "no prompt in the middle of the screen";
    EXPECT_FALSE(m_saver->wait_exit(300ms)) << "the protected saver ended without the password";
    xdotool({"type", "--delay", "20", "brivel"});
    xdotool({"key", "Return"});
    const std::optional<Exit> end = m_saver->wait_exit(8000ms);
    ASSERT_TRUE(end) << "the right password did not end the saver";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe() << "; the program said: " << saver_errors();
}

}  // namespace e2e
