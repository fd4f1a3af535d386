// The saver run, driven as a user would: the command line chooses the
// mode, the input rules end the saver or not, and the exit code tells.
// A saver that is still running when its script ends exits with 3.
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using scenario::Scenario;

namespace {

const char* const PROTECTED = "[Screen Saver.Brivel Saver]\nPWProtected=1\n";

// The pointer starts at the centre of the 640 x 480 screen, (320, 240); the
// saver takes that as its anchor when its window appears under it.
std::string after_title(const std::string& lines) { return "wait 100\n" + lines; }

}  // namespace

struct ModeCase {
    std::vector<std::string> args;
    bool saver;
};

class ModeSwitch : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeSwitch, ChoosesTheModeFromTheWholeCommandLine) {
    Scenario s;
    const ModeCase& c = GetParam();
    auto r = s.run(c.args, c.saver ? "wait 100\ndump d.json\nkey a\n" : "wait 100\ndump d.json\nkey Escape\n");
    if (c.saver) {
        EXPECT_EQ(r.exit_code, 0) << r.err;
        auto d = s.dump("d.json");
        ASSERT_TRUE(d.is_object());
        ASSERT_EQ(d["windows"].size(), 1u);
        EXPECT_EQ(d["windows"][0]["class"], "WindowsScreenSaverClass");
        EXPECT_EQ(d["windows"][0]["rect"], nlohmann::json::array({0, 0, 640, 480}));
        EXPECT_EQ(d["windows"][0]["text"], "");
        EXPECT_EQ(d["cursor"]["visible"], false);
    } else {
        // The configure dialog; its run ends with 1 whatever happened in it.
        EXPECT_EQ(r.exit_code, 1) << r.err;
        auto d = s.dump("d.json");
        ASSERT_TRUE(d.is_object());
        ASSERT_EQ(d["windows"].size(), 1u);
        EXPECT_EQ(d["windows"][0]["class"], "#32770");
        EXPECT_EQ(d["windows"][0]["text"], "Brivel Saver");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ModeSwitch,
    ::testing::Values(ModeCase{{"/s"}, true}, ModeCase{{"-s"}, true}, ModeCase{{"s"}, true}, ModeCase{{"/S"}, true},
                      ModeCase{{"-S"}, true}, ModeCase{{"S"}, true}, ModeCase{{"/c"}, false},
                      ModeCase{{"-C"}, false}, ModeCase{{"c"}, false}, ModeCase{{}, false},
                      ModeCase{{"/s "}, false}, ModeCase{{"/s", "x"}, false}, ModeCase{{"/x"}, false},
                      ModeCase{{"/saver"}, false}));

struct CloseCase {
    const char* name;
    std::string script;
    int expected;
};

class CloseRules : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseRules, EndTheUnprotectedSaverOnlyOnTheRightInput) {
    Scenario s;
    auto r = s.run({"/s"}, after_title(GetParam().script));
    EXPECT_EQ(r.exit_code, GetParam().expected) << GetParam().name << "\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Unprotected, CloseRules,
    ::testing::Values(CloseCase{"nothing", "wait 5000\n", STILL_RUNNING},
                      CloseCase{"three right", "move 323 240\n", STILL_RUNNING},
                      CloseCase{"two right one up", "move 322 239\n", STILL_RUNNING},
                      CloseCase{"three up", "move 320 237\n", STILL_RUNNING},
                      CloseCase{"four right", "move 324 240\n", CLOSED},
                      CloseCase{"four left", "move 316 240\n", CLOSED},
                      CloseCase{"two right two down", "move 322 242\n", CLOSED},
                      CloseCase{"steps add up from the anchor", "move 322 240\nmove 324 240\n", CLOSED},
                      CloseCase{"back and forth stays near", "move 322 240\nmove 320 240\nmove 318 240\n",
                                STILL_RUNNING},
                      CloseCase{"key", "key a\n", CLOSED}, CloseCase{"function key", "key F1\n", CLOSED},
                      CloseCase{"system key", "key Alt+F4\n", CLOSED},
                      CloseCase{"key up alone", "keyup a\n", STILL_RUNNING},
                      CloseCase{"left button", "press left\n", CLOSED},
                      CloseCase{"right button", "press right\n", CLOSED},
                      CloseCase{"middle button", "press middle\n", CLOSED},
                      CloseCase{"button up alone", "release left\n", STILL_RUNNING},
                      CloseCase{"deactivation near the anchor", "move 322 240\nfocus-out\nfocus-in\n", STILL_RUNNING}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// With protection on, every close asks; cancelling the prompt (Escape)
// refuses the close and the saver stays up. The flag is read afresh each time.
TEST(ProtectedSaver, RefusesAndReadsTheFlagAtEveryAttempt) {
    Scenario s;
    s.write_ini(PROTECTED);
    EXPECT_EQ(s.run({"/s"}, after_title("key a\nkey Escape\nclick left\nkey Escape\nkey Alt+F4\nkey Escape\n"
                                        "move 400 300\nkey Escape\n"))
                  .exit_code,
              STILL_RUNNING);
    // Turned off by another program while the saver runs: the next key closes.
    auto r = s.run({"/s"}, after_title("key a\nkey Escape\nprofile \"Screen Saver.Brivel Saver\" PWProtected 0\n"
                                       "key b\n"));
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
}

TEST(ProtectedSaver, AnotherSaversSectionDoesNotCount) {
    Scenario s;
    s.write_ini("[Screen Saver.Other Saver]\nPWProtected=1\n");
    EXPECT_EQ(s.run({"/s"}, after_title("key a\n")).exit_code, CLOSED);
}

// A refusal after a mouse movement clears the anchor: the next movement
// takes a new one and does not ask again. After a refusal on a key the old
// anchor stays.
TEST(ProtectedSaver, RefusalOnAMovementTakesANewAnchor) {
    Scenario s;
    s.write_ini(PROTECTED);
    const std::string unprotect = "profile \"Screen Saver.Brivel Saver\" PWProtected 0\n";
    // 400,300 is refused (the prompt cancelled); the next movement there takes
    // the new anchor; 403,300 is within 3 of it, 405,300 is not.
    // Each run turns protection off on its way, so each starts from the
    // protected file again.
    const std::string refused = "move 400 300\nkey Escape\nmove 401 300\n";
    EXPECT_EQ(s.run({"/s"}, after_title(refused + unprotect + "move 403 300\n")).exit_code, STILL_RUNNING);
    s.write_ini(PROTECTED);
    EXPECT_EQ(s.run({"/s"}, after_title(refused + unprotect + "move 405 300\n")).exit_code, CLOSED);
    // After a key the anchor (320, 240) stays: 4 pixels from it asks again.
    s.write_ini(PROTECTED);
    EXPECT_EQ(s.run({"/s"}, after_title("key a\nkey Escape\n" + unprotect + "move 324 240\n")).exit_code, CLOSED);
}

struct NudgeCase {
    int x, y;          // where the click is
    int want_x, want_y;  // where the cursor is after it
};

class CursorNudge : public ::testing::TestWithParam<NudgeCase> {};

TEST_P(CursorNudge, MovesTheCursorOnARefusedClick) {
    Scenario s;
    s.write_ini(PROTECTED);
    const NudgeCase& c = GetParam();
    // The move there is refused first; then the click is nudged and asks again.
    auto r = s.run({"/s"}, after_title("move " + std::to_string(c.x) + " " + std::to_string(c.y) +
                                       "\nkey Escape\nclick left\nkey Escape\ndump d.json\n"));
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    auto d = s.dump("d.json");
    EXPECT_EQ(d["cursor"]["x"], c.want_x);
    EXPECT_EQ(d["cursor"]["y"], c.want_y);
}

INSTANTIATE_TEST_SUITE_P(Corners, CursorNudge,
                         ::testing::Values(NudgeCase{100, 100, 101, 99}, NudgeCase{639, 479, 638, 478},
                                           NudgeCase{0, 0, 1, 0}, NudgeCase{639, 200, 640 - 1, 199},
                                           NudgeCase{200, 479, 201, 478}));

TEST(ProtectedSaver, KeepsTheActivationWhenAnotherProgramAsks) {
    Scenario s;
    s.write_ini(PROTECTED);
    auto r = s.run({"/s"}, after_title("dump before.json\nfocus-out\ndump after.json\n"));
    EXPECT_EQ(r.exit_code, STILL_RUNNING);
    auto before = s.dump("before.json"), after = s.dump("after.json");
    ASSERT_NE(before["active"], 0);
    EXPECT_EQ(after["active"], before["active"]);
}

TEST(SaverInstances, ASecondSaverEndsAtOnceWhileOneRuns) {
    Scenario s;
    auto first = s.start({"/s"});
    ASSERT_TRUE(first);
    first->write_script("wait 100\ndump first.json\n");
    // The first is up once its dump is there.
    for (int i = 0; i < 500 && !std::filesystem::exists(s.dir() / "first.json"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(s.dir() / "first.json"));
    auto second = s.run({"/s"}, "dump second.json\nkey a\n");
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "second.json")) << "the second saver ran a message loop";
    first->write_script("key a\n");
    EXPECT_EQ(first->wait(), 0);
    // With the first gone, a saver runs again.
    auto third = s.run({"/s"}, "wait 100\ndump third.json\nkey a\n");
    EXPECT_EQ(third.exit_code, 0);
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "third.json"));
}

TEST(HeadlessContract, ReportsAScriptThatEndsWhileTheProgramRuns) {
    Scenario s;
    auto r = s.run({"/s"}, "wait 10\n");
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_NE(r.err.find("brivel: script ended while the program is still running"), std::string::npos) << r.err;
}

TEST(HeadlessContract, ReportsAnUnreadableLineByNumber) {
    Scenario s;
    auto r = s.run({"/s"}, "wait 10\n# a comment\nfly away\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
}
