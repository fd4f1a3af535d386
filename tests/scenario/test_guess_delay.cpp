// Guessing at the unlock prompt is slowed down: after a wrong password the
// prompt takes a password again only once a wait is over, a wait that
// doubles with each wrong password in a row up to 30 seconds. Input during
// the wait opens the prompt with its field and OK disabled and, in place of
// its text, the seconds left; the saver runs on meanwhile. A prompt left
// alone for 30 seconds closes as Cancel would.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/protected_saver.h"
#include "support/scenario.h"

#include "scrnsave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using scenario::Scenario;
using scenario::windows_of;

namespace {

using scenario::protected_ini;
const std::string& WRONG = scenario::WRONG_TRY;

size_t prompts(const json& dump) {
    return windows_of(dump, "#32770").size();
}

// The field of the prompt in front, and its text.
const json& field(const json& dump) {
    return scenario::child(dump["windows"][0], IDC_PROMPTEDIT);
}
std::string text(const json& dump) {
    return scenario::child(dump["windows"][0], IDC_PROMPTTEXT)["text"];
}

const std::string OWN_TEXT =
    "The screen saver you are using is password protected.  You must type in the screen saver password to turn off "
    "the screen saver.";

}  // namespace

// Each wait to the millisecond: a key 1 ms before it is over opens the
// prompt with the wait's last second and no field; as the wait ends the
// field takes the password, with the prompt's own text back.
TEST(GuessDelay, DoublesFromOneSecondUpToThirty) {
    const std::vector<int> waits{1000, 2000, 4000, 8000, 16000, 30000, 30000};
    std::string script = "wait 100\nkey a\n";
    for (size_t i = 0; i < waits.size(); ++i) {
        const std::string n = std::to_string(i);
        script += WRONG + "dump closed" + n + ".json\nwait " + std::to_string(waits[i] - 1) + "\nkey a\ndump early" +
                  n + ".json\nwait 1\ndump due" + n + ".json\n";
    }
    Scenario s;
    s.write_ini(protected_ini());
    auto r = s.run({"/s"}, script, "640x480", {}, 60);
    ASSERT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    for (size_t i = 0; i < waits.size(); ++i) {
        const std::string n = std::to_string(i);
        const json closed = s.dump("closed" + n + ".json"), early = s.dump("early" + n + ".json"),
                   due = s.dump("due" + n + ".json");
        EXPECT_EQ(prompts(closed), 0u) << "wrong password " << i + 1;
        ASSERT_EQ(prompts(early), 1u) << "a key during the wait of " << waits[i] << " ms opened no prompt";
        EXPECT_FALSE(field(early)["enabled"]) << "the field took a password before the wait of " << waits[i]
                                              << " ms was over";
        EXPECT_EQ(text(early), "The password was incorrect.  You can type it again in 1 second.");
        ASSERT_EQ(prompts(due), 1u);
        EXPECT_TRUE(field(due)["enabled"]) << "the field did not take a password after the wait of " << waits[i]
                                           << " ms";
        EXPECT_EQ(due["focus"], field(due)["hwnd"]);
        EXPECT_EQ(text(due), OWN_TEXT);
        EXPECT_EQ(int(due["time_ms"]) - int(closed["time_ms"]), waits[i]);
    }
}

// During the wait the prompt counts the seconds down, the right password
// typed and entered there opens nothing, and the saver bounces on.
TEST(GuessDelay, DuringTheWaitThePromptCountsDownAndTakesNoPassword) {
    Scenario s;
    s.write_ini(protected_ini());
    // Three wrong passwords: a wait of 4 s.
    auto r = s.run({"/s"}, "wait 3100\nkey a\n" + WRONG + "wait 1000\nkey a\n" + WRONG + "wait 2000\nkey a\n" + WRONG +
                               "snapshot a.png\nwait 300\nmove 10 10\ndump opened.json\ntype Secret\nkey Enter\n"
                               "wait 800\ndump later.json\nsnapshot b.png\nwait 1000\ndump last.json\nwait 1900\n"
                               "dump due.json\ntype Secret\nkey Enter\nwait 100\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    const json opened = s.dump("opened.json"), later = s.dump("later.json"), last = s.dump("last.json"),
               due = s.dump("due.json");
    ASSERT_EQ(prompts(opened), 1u) << "the pointer moved during the wait opened no prompt";
    EXPECT_EQ(text(opened), "The password was incorrect.  You can type it again in 4 seconds.");
    EXPECT_FALSE(field(opened)["enabled"]);
    EXPECT_EQ(field(later)["text"], "") << "the field took keys during the wait";
    ASSERT_EQ(prompts(later), 1u) << "Enter during the wait closed the prompt";
    EXPECT_EQ(text(later), "The password was incorrect.  You can type it again in 3 seconds.");
    EXPECT_EQ(text(last), "The password was incorrect.  You can type it again in 2 seconds.");
    EXPECT_TRUE(field(due)["enabled"]);
    const auto a = s.snapshot("a.png"), b = s.snapshot("b.png");
    ASSERT_EQ(a.width, 640);
    EXPECT_NE(a.pixels, b.pixels) << "the picture stood still during the wait";
}

// Left alone for 30 s the prompt closes as Cancel would, and the saver runs
// on; typing in it starts the 30 s again. During a wait it closes the same.
TEST(GuessDelay, APromptLeftAloneForThirtySecondsCloses) {
    Scenario s;
    s.write_ini(protected_ini());
    auto r = s.run({"/s"}, "wait 100\nkey a\nwait 29999\ndump before.json\nwait 1\ndump gone.json\n"
                           "key a\nwait 20000\ntype S\nwait 29999\ndump typed.json\nwait 1\ndump gone2.json\n"
                           "key a\n" + WRONG + "key a\nwait 30000\ndump gone3.json\nkey a\ntype Secret\n"
                           "key Enter\nwait 100\n", "640x480", {}, 120);
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    EXPECT_EQ(prompts(s.dump("before.json")), 1u);
    const json gone = s.dump("gone.json");
    EXPECT_EQ(prompts(gone), 0u) << "the prompt stayed up past 30 s";
    EXPECT_EQ(windows_of(gone, "WindowsScreenSaverClass").size(), 1u);
    EXPECT_EQ(prompts(s.dump("typed.json")), 1u) << "typing did not start the 30 s again";
    EXPECT_EQ(prompts(s.dump("gone2.json")), 0u);
    EXPECT_EQ(prompts(s.dump("gone3.json")), 0u) << "a prompt showing the wait stayed up past 30 s";
}

// After wrong passwords the right one, once the wait is over, still ends
// the saver; a cancelled prompt is no wrong password.
TEST(GuessDelay, TheRightPasswordStillUnlocksAndCancelStartsNoWait) {
    Scenario s;
    s.write_ini(protected_ini());
    auto cancelled = s.run({"/s"}, "wait 100\nkey a\nkey Escape\nkey a\ndump d.json\n");
    EXPECT_EQ(cancelled.exit_code, STILL_RUNNING) << cancelled.err;
    EXPECT_EQ(prompts(s.dump("d.json")), 1u) << "Escape started a wait";
    auto r = s.run({"/s"}, "wait 100\nkey a\n" + WRONG + "wait 1000\nkey a\n" + WRONG +
                               "wait 2000\nkey a\ntype Secret\nkey Enter\nwait 100\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
}
