// A protected saver under the watcher: killed, it leaves the screen black
// and grabbed, and a new one runs that asks for the password; one that
// crashes at every start is started again with a growing pause; one that
// is unlocked takes the cover down.
#include "e2e/watch_fixture.h"

#include <signal.h>

#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Rgb DESKTOP = rgb(0, 128, 255);

class ProtectedUnderWatch : public WatchOnXvfb {
protected:
    // A protected saver, forced on, with its title shown.
    pid_t start_protected_saver() {
        protect();
        EXPECT_TRUE(m_screen->connection().paint_desktop(DESKTOP));
        write_settings("1", "600");
        start_watch();
        xset({"s", "activate"});
        const pid_t saver = wait_for_saver(2s);
        EXPECT_GT(saver, 0) << watch_errors();
        EXPECT_TRUE(wait_for_title());
        return saver;
    }

    // Whether another program is kept from the keyboard and the pointer,
    // trying for a while: a new saver takes them at its next try.
    bool grabbed_by_others(std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        XConnection& x = m_screen->connection();
        do {
            int refused = 0;
            const bool keyboard = x.grab_keyboard(refused);
            const bool pointer = x.grab_pointer(refused);
            x.release_grabs();
            if (!keyboard && !pointer) return true;
            std::this_thread::sleep_for(20ms);
        } while (Clock::now() < until);
        return false;
    }
};

TEST_F(ProtectedUnderWatch, AKilledSaverLeavesTheScreenBlackAndGrabbedAndANewOneAsksForThePassword) {
    const pid_t saver = start_protected_saver();
    ASSERT_GT(saver, 0);
    ASSERT_TRUE(grabbed_by_others(2s)) << "the first saver does not hold the grabs";
    // The cover lies under the saver's window.
    const std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_TRUE(shown[shown.size() - 2].override_redirect);
    EXPECT_EQ(shown[shown.size() - 2].width, SCREEN_WIDTH);

    EXPECT_EQ(::kill(saver, SIGKILL), 0);
    // Grabbed again at once, by the watcher, well before a new saver could.
    std::this_thread::sleep_for(30ms);
    EXPECT_TRUE(grabbed_by_others(70ms)) << "the keyboard and the pointer are free after the kill";
    const pid_t next = [&] {
        const auto until = Clock::now() + 5s;
        while (Clock::now() < until) {
            std::optional<Image> shot = screenshot();
            if (!shot) return pid_t(0);
            if (count_colour(*shot, DESKTOP) > 0) {
                ADD_FAILURE() << "the desktop showed after the kill: " << keep_screenshot(*shot, "desktop-shown");
                return pid_t(0);
            }
            const pid_t now = saver_pid();
            if (now && now != saver && picture_mismatches(*shot, title_picture(), TITLE_X, TITLE_Y, false, 1) == 0)
                return now;
        }
        return pid_t(0);
    }();
    ASSERT_GT(next, 0) << "no new saver showed its title: " << watch_errors();
    EXPECT_TRUE(grabbed_by_others(2s)) << "the new saver did not take the grabs: " << watch_errors();
    EXPECT_NE(watch_errors().find("ended by signal 9"), std::string::npos) << watch_errors();

    // It is protected: a key opens the prompt and does not end it.
    xdotool({"key", "a"});
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(saver_pid(), next) << "the new saver ended at a key, without the password";
    // The password ends it, and the cover goes with it.
    xdotool({"type", "brivel"});
    xdotool({"key", "Return"});
    const auto until = Clock::now() + 5s;
    while (saver_pid() != 0 && Clock::now() < until) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(saver_pid(), 0) << "the password did not end the saver: " << watch_errors();
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(m_screen->connection().shown_windows().empty()) << "the cover stayed after the unlock";
    std::optional<Image> shot = screenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(count_colour(*shot, DESKTOP), size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    EXPECT_FALSE(grabbed_by_others(0ms)) << "the grabs stayed after the unlock";
}

TEST_F(ProtectedUnderWatch, ASaverThatCrashesAtEveryStartIsStartedAgainWithAGrowingPause) {
    pid_t saver = start_protected_saver();
    ASSERT_GT(saver, 0);
    const auto cpu_before = m_saver->cpu_time();
    std::vector<Clock::duration> gaps;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        const auto killed = Clock::now();
        if (i >= 1) {
            // In the pause no saver runs: the watcher holds the input.
            std::this_thread::sleep_for(50ms);
            EXPECT_TRUE(grabbed_by_others(50ms)) << "the input is free during the pause after crash " << i;
        }
        // Killed as soon as it runs, before its title.
        const pid_t next = wait_for_saver(6s, saver);
        ASSERT_GT(next, 0) << "no saver after crash " << i << ": " << watch_errors();
        gaps.push_back(Clock::now() - killed);
        std::optional<Image> shot = screenshot();
        ASSERT_TRUE(shot);
        EXPECT_EQ(count_colour(*shot, DESKTOP), 0u) << keep_screenshot(*shot, "desktop-during-crashes");
        saver = next;
        std::this_thread::sleep_for(50ms);
    }
    const std::string said = watch_errors();
    for (const char* pause : {"it starts again in 0.25 s", "it starts again in 0.50 s", "it starts again in 1.00 s"})
        EXPECT_NE(said.find(pause), std::string::npos) << pause << " in: " << said;
    EXPECT_GE(gaps[3], 900ms);
    EXPECT_GT(gaps[3], gaps[1]);
    // Waiting is no spinning.
    EXPECT_LT((m_saver->cpu_time() - cpu_before).count(), 0.5) << "the watcher spent its time in a loop";
}

}  // namespace
}  // namespace e2e
