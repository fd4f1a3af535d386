// The saver on a real X display through the default (SDL) display: what
// the user sees, what ends it, and what it costs while it bounces.
#include "e2e/saver_fixture.h"

#include <thread>

namespace e2e {
namespace {

constexpr auto END_LIMIT = 5s;

bool xdotool_installed() {
    return !find_program("xdotool").empty();
}

TEST_F(SaverOnXvfb, ShowsTheTitleCentredOnBlack) {
    start_saver();
    const std::optional<Image> shot = wait_for_title();
    ASSERT_TRUE(shot);
    const Image& title = title_picture();
    const std::string kept = keep_screenshot(*shot, "title");
    EXPECT_EQ(non_black_outside(*shot, TITLE_X, TITLE_Y, title.width, title.height), 0u) << kept;
    size_t red = 0;
    for (int y = RED_ADDITION.top; y <= RED_ADDITION.bottom; ++y)
        for (int x = RED_ADDITION.left; x <= RED_ADDITION.right; ++x) red += shot->at(TITLE_X + x, TITLE_Y + y) == RED;
    EXPECT_GT(red, 0u) << "no red addition on the title; " << kept;
    EXPECT_TRUE(m_saver->running()) << "the program ended while showing the title";
}

// What the program must take as a reason to end.
struct Ending {
    const char* name;
    std::vector<std::string> xdotool;
};

class SaverEnds : public SaverOnXvfb, public ::testing::WithParamInterface<Ending> {};

TEST_P(SaverEnds, WithExitCodeZero) {
    if (!xdotool_installed()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    start_saver();
    ASSERT_TRUE(wait_for_title());
    xdotool(GetParam().xdotool);
    const std::optional<Exit> end = m_saver->wait_exit(END_LIMIT);
    ASSERT_TRUE(end) << "the program still runs " << END_LIMIT.count() << " s after the input";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe() << "; the program said: " << saver_errors();
}

INSTANTIATE_TEST_SUITE_P(Inputs, SaverEnds,
                         ::testing::Values(Ending{"pointer_moved_10_pixels", {"mousemove_relative", "10", "0"}},
                                           Ending{"key_a", {"key", "a"}}, Ending{"left_click", {"click", "1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverOnXvfb, PointerMoveOfTwoPixelsDoesNotEndIt) {
    if (!xdotool_installed()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    start_saver();
    ASSERT_TRUE(wait_for_title());
    xdotool({"mousemove_relative", "2", "0"});
    EXPECT_FALSE(m_saver->wait_exit(1500ms)) << "a move of 2 pixels ended the program";
    // It was listening all along: ten more pixels from the same place end it.
    xdotool({"mousemove_relative", "10", "0"});
    const std::optional<Exit> end = m_saver->wait_exit(END_LIMIT);
    ASSERT_TRUE(end) << "the program still runs after a move of 12 pixels";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
}

// Where frame 0 lies k steps along one of the four diagonals from the
// title's place; empty when it is on none of them (exactly, with black
// around it).
struct Drift {
    int steps, dx, dy;
};

std::optional<Drift> find_drift(const Image& shot, int max_steps) {
    const Image& title = title_picture();
    for (int k = 0; k <= max_steps; ++k)
        for (const int dx : {1, -1})
            for (const int dy : {1, -1}) {
                const int x = TITLE_X + k * dx, y = TITLE_Y + k * dy;
                if (picture_mismatches(shot, title, x, y, true, 1) == 0 &&
                    non_black_outside(shot, x, y, title.width, title.height) == 0)
                    return Drift{k, dx, dy};
            }
    return std::nullopt;
}

TEST_F(SaverOnXvfb, BouncesWithoutSpinning) {
    start_saver();
    ASSERT_TRUE(wait_for_title());
    // Three seconds of title, then a step every 100 ms: between these two
    // moments the picture is bouncing.
    const auto from = m_started + 3500ms;
    const auto to = m_started + 8500ms;
    std::this_thread::sleep_until(from);
    const auto cpu_from = m_saver->cpu_time();
    const std::optional<Image> early = screenshot();
    std::this_thread::sleep_until(to);
    const auto cpu_to = m_saver->cpu_time();
    const auto wall = std::chrono::steady_clock::now() - from;
    const std::optional<Image> late = screenshot();
    ASSERT_TRUE(m_saver->running()) << "the program ended while bouncing; it said: " << saver_errors();
    ASSERT_TRUE(early && late);

    // A busy loop burns the whole wall time; one step every 100 ms costs
    // well under a hundredth of it.
    const double used = (cpu_to - cpu_from).count();
    const double limit = 0.10 * std::chrono::duration<double>(wall).count();
    EXPECT_LT(used, limit) << "the program used " << used << " s of processor time in "
                           << std::chrono::duration<double>(wall).count() << " s while bouncing";

    const std::string kept = keep_screenshot(*late, "bouncing");
    // About 50 steps have passed; frame 0 is on a diagonal from the title,
    // further along than before, and the red addition is gone.
    const std::optional<Drift> at_late = find_drift(*late, 120);
    ASSERT_TRUE(at_late) << "frame 0 is not on a diagonal from the title's place; " << kept;
    EXPECT_GE(at_late->steps, 20) << kept;
    EXPECT_EQ(count_colour(*late, RED), 0u) << kept;
    const std::optional<Drift> at_early = find_drift(*early, 120);
    ASSERT_TRUE(at_early) << "frame 0 is not on a diagonal from the title's place at 3.5 s; "
                          << keep_screenshot(*early, "bouncing-early");
    EXPECT_GE(at_late->steps - at_early->steps, 20);
    // (Still on the title's place, it lies on every diagonal.)
    if (at_early->steps > 0) {
        EXPECT_TRUE(at_late->dx == at_early->dx && at_late->dy == at_early->dy) << "the picture changed direction";
    }
}

}  // namespace
}  // namespace e2e
