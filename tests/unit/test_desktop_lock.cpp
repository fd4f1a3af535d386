// What the watcher keeps of a lock across its savers and what opens it:
// the wrong guesses counted and the wait handed to the next saver, which
// reports open the desk, and the server's keyboard options that break
// every grab.
#include "desktop/lock_guesses.h"
#include "x11/xkb_rules.h"

#include <gtest/gtest.h>

namespace {

using rt::desktop::LockGuesses;
using rt::desktop::opens_desk;
using rt::lock::Report;
using namespace std::chrono_literals;

TEST(LockGuesses, TheWaitAfterEachWrongGuessDoublesToSixteenSecondsThenStaysAtThirty) {
    const struct {
        int tries;
        std::chrono::milliseconds wait;
    } cases[] = {{0, 0ms}, {1, 1s}, {2, 2s}, {3, 4s}, {4, 8s}, {5, 16s}, {6, 30s}, {7, 30s}, {40, 30s}};
    for (const auto& c : cases) EXPECT_EQ(LockGuesses::wait_after(c.tries), c.wait) << c.tries << " tries";
}

TEST(LockGuesses, TheWaitHandedOverRunsFromTheLastWrongGuessAndTheCountEndsWithTheLock) {
    const LockGuesses::Clock::time_point t0{};
    LockGuesses g;
    EXPECT_EQ(g.tries(), 0);
    EXPECT_EQ(g.wait_ms(t0), 0u);
    g.wrong(t0);
    g.wrong(t0 + 300ms);
    EXPECT_EQ(g.tries(), 2);
    // Two seconds from the second guess.
    const struct {
        std::chrono::milliseconds at;
        uint32_t left;
    } cases[] = {{300ms, 2000}, {800ms, 1500}, {2299ms, 1}, {2300ms, 0}, {9s, 0}};
    for (const auto& c : cases) EXPECT_EQ(g.wait_ms(t0 + c.at), c.left) << c.at.count() << " ms";
    // A part of a millisecond left is a millisecond.
    EXPECT_EQ(g.wait_ms(t0 + 2299ms + 500us), 1u);
    g.reset();
    EXPECT_EQ(g.tries(), 0);
    EXPECT_EQ(g.wait_ms(t0 + 300ms), 0u);
}

TEST(LockGuesses, OnlyAnUnlockOrTheCloseOfAnUnprotectedSaverOpensTheDesk) {
    const struct {
        Report report;
        bool started_protected, opens;
    } cases[] = {
        {Report::unlocked, true, true},        {Report::unlocked, false, true},
        {Report::closed, false, true},         {Report::closed, true, false},
        {Report::wrong_password, false, false}, {Report::ready, false, false},
        {Report::pong, false, false},          {static_cast<Report>(99), false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opens_desk(c.report, c.started_protected), c.opens)
            << static_cast<int>(c.report) << (c.started_protected ? " protected" : " unprotected");
}

TEST(XkbOptions, GrabBreakingIsFoundAmongTheOptionsAsAWholeOption) {
    const struct {
        const char* options;
        bool breaks;
    } cases[] = {
        {"", false},
        {"grab:break_actions", true},
        {"ctrl:nocaps,grab:break_actions,terminate:ctrl_alt_bksp", true},
        {"terminate:ctrl_alt_bksp", false},
        {"grab:break_actions_not", false},
        {"xgrab:break_actions", false},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::x11::breaks_grabs(c.options), c.breaks) << c.options;
}

}  // namespace
