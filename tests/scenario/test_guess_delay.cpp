// Guessing at the unlock prompt is slowed down: after a wrong password the
// prompt opens again only once a wait is over, a wait that doubles with
// each wrong password in a row up to 30 seconds. Input that comes too early
// opens nothing, and the saver runs on meanwhile.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using nlohmann::json;
using scenario::Scenario;
using scenario::windows_of;

namespace {

std::string protected_ini() {
    return "[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" +
           scenario::stored_password("Secret") + "\n";
}

// With the prompt up: a wrong password, and the notice dismissed.
const std::string WRONG = "type wrong\nkey Enter\nkey Enter\n";

size_t prompts(const json& dump) {
    return windows_of(dump, "#32770").size();
}

}  // namespace

// Each wait to the millisecond: a key 1 ms before it is over opens nothing,
// a key as it ends opens the prompt.
TEST(GuessDelay, DoublesFromOneSecondUpToThirty) {
    const std::vector<int> waits{1000, 2000, 4000, 8000, 16000, 30000, 30000};
    std::string script = "wait 100\nkey a\n";
    for (size_t i = 0; i < waits.size(); ++i) {
        const std::string n = std::to_string(i);
        script += WRONG + "dump closed" + n + ".json\nwait " + std::to_string(waits[i] - 1) + "\nkey a\ndump early" +
                  n + ".json\nwait 1\nkey a\ndump due" + n + ".json\n";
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
        EXPECT_EQ(prompts(early), 0u) << "the prompt opened before the wait of " << waits[i] << " ms was over";
        EXPECT_EQ(windows_of(early, "WindowsScreenSaverClass").size(), 1u);
        EXPECT_EQ(prompts(due), 1u) << "the prompt did not open after the wait of " << waits[i] << " ms";
        EXPECT_EQ(int(due["time_ms"]) - int(closed["time_ms"]), waits[i]);
    }
}

// During the wait no input opens the prompt, the saver bounces on, and the
// input that came too early does not count later.
TEST(GuessDelay, InputDuringTheWaitOpensNothingAndTheSaverRunsOn) {
    Scenario s;
    s.write_ini(protected_ini());
    auto r = s.run({"/s"}, "wait 3100\nkey a\n" + WRONG +
                               "snapshot a.png\nwait 300\nkey Enter\nclick left\nmove 10 10\nmove 600 400\nwait 300\n"
                               "snapshot b.png\ndump during.json\nwait 400\ndump after.json\nkey a\ndump asked.json\n");
    ASSERT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    EXPECT_EQ(prompts(s.dump("during.json")), 0u);
    EXPECT_EQ(prompts(s.dump("after.json")), 0u) << "input from the wait opened the prompt later";
    EXPECT_EQ(prompts(s.dump("asked.json")), 1u);
    const auto a = s.snapshot("a.png"), b = s.snapshot("b.png");
    ASSERT_EQ(a.width, 640);
    EXPECT_NE(a.pixels, b.pixels) << "the picture stood still during the wait";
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
