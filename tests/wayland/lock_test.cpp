// The saver as a session lock under sway: every output covered while it
// runs, the title on the first output exactly as the headless display
// draws it, the lock ended by what ends an unprotected saver and by the
// right password only, held by the compositor when the saver is killed and
// taken over by the next one, and outputs that come and go while locked.
// On an output of scale 2 the saver's screen is the output's own pixels.
#include "e2e/saver_fixture.h"
#include "wayland/saver_fixture.h"

#include <regex>
#include <thread>

namespace wayland {
namespace {

class LockOnSway : public SaverOnSway {
protected:
    void expect_ended_and_open() {
        const std::optional<e2e::Exit> end = wait_saver_exit();
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->exited && end->code == 0) << end->describe() << "; it said: " << saver_errors();
        EXPECT_TRUE(wait_desktop()) << "the lock did not end with the saver";
    }
};

TEST_F(LockOnSway, EveryOutputIsCoveredAndTheSecondIsBlack) {
    const std::string second = add_second_output();
    ASSERT_FALSE(second.empty());
    start_saver();
    ASSERT_TRUE(wait_for_title());
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}));
    const std::optional<Image> shot = screenshot(second);
    ASSERT_TRUE(shot);
    EXPECT_EQ(e2e::count_colour(*shot, e2e::BLACK), shot->pixels.size())
        << "the output the saver does not run on is not black: " << e2e::keep_screenshot(*shot, "wayland-second");
}

TEST_F(LockOnSway, TheTitleShowsOnTheFirstOutputExactlyAsHeadless) {
    start_saver();
    EXPECT_TRUE(wait_for_title());
}

// What ends an unprotected saver ends the lock with it.
struct EndCase {
    const char* name;
    void (*act)(VirtualInput&);
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class UnprotectedEnd : public LockOnSway, public ::testing::WithParamInterface<EndCase> {};

TEST_P(UnprotectedEnd, EndsTheSaverAndTheLock) {
    start_saver();
    ASSERT_TRUE(wait_for_title());
    ASSERT_TRUE(wait_covered({"HEADLESS-1"}));
    GetParam().act(*m_input);
    expect_ended_and_open();
}

INSTANTIATE_TEST_SUITE_P(
    Input, UnprotectedEnd,
    ::testing::Values(EndCase{"Letter", [](VirtualInput& in) { in.key("a"); }},
                      EndCase{"Escape", [](VirtualInput& in) { in.key("Escape"); }},
                      EndCase{"PointerMotion", [](VirtualInput& in) { in.move(40, 30); }},
                      EndCase{"Click", [](VirtualInput& in) { in.click(); }}),
    [](const auto& info) { return std::string(info.param.name); });

class LockOnDenseSway : public LockOnSway {
protected:
    std::vector<std::string> extra_config() const override { return {"output HEADLESS-1 scale 2"}; }
};

// HEADLESS-1 is 1024x768 pixels and 512x384 in the layout: the saver draws
// on a screen of 1024x768, and its lock surface's buffer, of that size and
// of scale 2, puts each of its pixels on one of the output's. A screen of
// the layout's size would show its title enlarged, unlike the headless
// display's at 1024x768. The pointer still ends it.
TEST_F(LockOnDenseSway, TheSaverDrawsAtTheOutputsOwnPixelsAndThePointerEndsIt) {
    // The requests the program makes go to its standard error.
    start_program({"/s"}, {{"WAYLAND_DEBUG", "client"}});
    ASSERT_TRUE(wait_for_title());
    const std::string requests = saver_errors();
    EXPECT_TRUE(std::regex_search(requests, std::regex(R"(wl_surface@\d+\.set_buffer_scale\(2\))")))
        << "the lock surface's buffer is not said to be of scale 2";
    EXPECT_TRUE(std::regex_search(requests, std::regex(R"(create_buffer\(new id wl_buffer@\d+, \d+, )" +
                                                       std::to_string(FIRST_WIDTH) + ", " +
                                                       std::to_string(FIRST_HEIGHT) + ", ")))
        << "no buffer of the output's pixel size";
    ASSERT_TRUE(m_input->move(40, 30));
    expect_ended_and_open();
}

TEST_F(LockOnSway, AWrongPasswordKeepsTheLockAndTheRightOneOpensIt) {
    protect();
    const std::string second = add_second_output();
    ASSERT_FALSE(second.empty());
    start_saver();
    ASSERT_TRUE(wait_for_title());
    ASSERT_TRUE(open_prompt());
    ASSERT_TRUE(m_input->type("wrong"));
    ASSERT_TRUE(m_input->key("Return"));
    // The notice, over the prompt, still under the lock.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(m_saver->wait_exit(0ms)) << "a wrong password ended the saver";
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
    const std::optional<Image> notice = screenshot();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(shows(*notice, notice_screen()))
        << "the notice is not shown as headless draws it (" << dialog_likeness(*notice, notice_screen())
        << " of it alike): " << e2e::keep_screenshot(*notice, "wayland-notice");
    // Return closes the notice, and the prompt goes with it; the saver and
    // the lock stay.
    ASSERT_TRUE(m_input->key("Return"));
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_for_screen([](const Image& shot) {
        return lacks(shot, notice_screen()) && lacks(shot, prompt_screen());
    })) << "the notice and the prompt did not go: "
        << e2e::keep_screenshot(*screenshot(), "wayland-dialogs-not-gone");
    EXPECT_FALSE(m_saver->wait_exit(0ms)) << "closing the notice ended the saver";
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
    // The prompt opens again once the second's wait after a wrong
    // password is over.
    std::this_thread::sleep_until(closed + 1200ms);
    unlock();
    expect_ended_and_open();
}

// A saver killed outright: the compositor keeps every output covered, and
// the next saver takes the lock over and ends it as a saver ends.
class KilledSaver : public LockOnSway, public ::testing::WithParamInterface<bool> {};

TEST_P(KilledSaver, LeavesEveryOutputCoveredAndTheNextSaverTakesOver) {
    const bool protected_saver = GetParam();
    if (protected_saver) protect();
    const std::string second = add_second_output();
    ASSERT_FALSE(second.empty());
    start_saver();
    ASSERT_TRUE(wait_for_title());
    m_saver->kill();
    // Covered now, and still a second later.
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
    start_saver();
    ASSERT_TRUE(wait_for_title()) << "the next saver did not show on the abandoned lock";
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
    if (protected_saver)
        unlock();
    else
        ASSERT_TRUE(m_input->key("a"));
    expect_ended_and_open();
}

INSTANTIATE_TEST_SUITE_P(Saver, KilledSaver, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Protected" : "Unprotected"; });

TEST_F(LockOnSway, AnOutputAddedWhileLockedIsCoveredAndOneUnpluggedIsLetGo) {
    start_saver();
    ASSERT_TRUE(wait_for_title());
    const std::string second = add_second_output();
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(wait_covered({second}, 2s)) << "the new output showed the desktop";
    ASSERT_TRUE(m_sway->unplug(second));
    std::this_thread::sleep_for(300ms);
    ASSERT_FALSE(m_saver->wait_exit(0ms)) << "the saver ended when an output went; it said: " << saver_errors();
    ASSERT_TRUE(wait_covered({"HEADLESS-1"}, 0ms));
    ASSERT_TRUE(m_input->key("a"));
    expect_ended_and_open();
}

}  // namespace
}  // namespace wayland
