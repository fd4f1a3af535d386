// Long runs leave nothing behind: the program's live objects of the
// platform (windows, device contexts, GDI objects, callback instances,
// timers, hooks), as its dump counts them, are back where they started.
#include "support/dumps.h"
#include "support/scenario.h"

#include "scrnsave.h"

#include <gtest/gtest.h>

using nlohmann::json;
using scenario::child;
using scenario::message_of;
using scenario::Scenario;
using scenario::windows_of;

namespace {

std::string repeat(const std::string& lines, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += lines;
    return out;
}

}  // namespace

TEST(Leaks, TenThousandTicksAndAHundredPromptsLeaveTheCountsAsTheyWere) {
    Scenario s;
    s.write_ini("[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" + scenario::stored_password("x") + "\n");
    // The title (3 s), then 10,000 ticks of 100 ms; then the prompt, cancelled, 100 times.
    auto r = s.run({"/s"}, "wait 3000\ndump start.json\nwait 1000000\n" + repeat("key a\nkey Escape\n", 100) +
                               "type wrong\nkey a\nkey Enter\nkey Enter\ndump end.json\n");
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const json start = s.dump("start.json"), end = s.dump("end.json");
    ASSERT_TRUE(start.contains("live") && end.contains("live"));
    EXPECT_EQ(end["time_ms"], 1003000);
    EXPECT_EQ(end["live"], start["live"]) << "start " << start["live"] << "\nend " << end["live"];
    EXPECT_EQ(start["live"]["windows"], 1);
    EXPECT_EQ(start["live"]["dcs"], 0);
    EXPECT_EQ(start["live"]["gdi_objects"], 0);
}

TEST(Leaks, AHundredChangePasswordDialogsAndHelpBoxesLeaveTheCountsAsTheyWere) {
    Scenario s;
    s.write_ini("[Screen Saver.Brivel Saver]\nPWProtected=1\n");
    auto r = s.run({"/c"}, "wait 100\ndump start.json\n" + repeat("key Alt+s\ntype abc\nkey Escape\nkey F1\nkey Enter\n", 100) +
                               "dump end.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const json start = s.dump("start.json"), end = s.dump("end.json");
    ASSERT_TRUE(start.contains("live") && end.contains("live"));
    EXPECT_EQ(end["live"], start["live"]) << "start " << start["live"] << "\nend " << end["live"];
    EXPECT_FALSE(s.ini_exists() && s.read_ini().find("Password=") != std::string::npos) << "a cancel stored a password";
}
