// The password dialogs when one attempt follows another of a different
// kind: the wrong passwords in a row are counted through a prompt that was
// cancelled or left to close between them, and the change-password dialog
// takes a right attempt after a refused one.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/protected_saver.h"
#include "support/scenario.h"

#include "scrnsave.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using scenario::child;
using scenario::Scenario;
using scenario::windows_of;

namespace {

using scenario::protected_ini;
const std::string& WRONG = scenario::WRONG_TRY;

const json& prompt_field(const json& dump) {
    return child(dump["windows"][0], IDC_PROMPTEDIT);
}

struct Between {
    const char* name;
    std::string between;  // with a prompt up, once the first wait is over
};

void PrintTo(const Between& b, std::ostream* os) {
    *os << b.name;
}

class WrongInARow : public ::testing::TestWithParam<Between> {};

// A prompt closed without a password between two wrong ones does not
// break the row: the second wrong password waits 2 s, not 1.
TEST_P(WrongInARow, CountsThroughAPromptClosedWithoutAPassword) {
    Scenario s;
    s.write_ini(protected_ini());
    auto r = s.run({"/s"}, "wait 100\nkey a\n" + WRONG + "wait 1000\nkey a\n" + GetParam().between + "key a\n" +
                               WRONG + "wait 1999\nkey a\ndump early.json\nwait 1\ndump due.json\n",
                   "640x480", {}, 60);
    ASSERT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const json early = s.dump("early.json"), due = s.dump("due.json");
    ASSERT_EQ(windows_of(early, "#32770").size(), 1u);
    EXPECT_FALSE(prompt_field(early)["enabled"]) << "the second wrong password in a row waited only 1 s";
    EXPECT_TRUE(prompt_field(due)["enabled"]);
}

INSTANTIATE_TEST_SUITE_P(Ways, WrongInARow,
                         ::testing::Values(Between{"escape", "key Escape\n"},
                                           Between{"cancel_button", "key Tab\nkey Tab\nkey Space\n"},
                                           Between{"left_alone", "wait 30000\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A prompt cancelled during the wait, opened again once it is over, takes
// the password: nothing of the wait is left in it.
TEST(WrongInARow, APromptCancelledDuringTheWaitTakesThePasswordOnceItIsOver) {
    Scenario s;
    s.write_ini(protected_ini());
    auto r = s.run({"/s"}, "wait 100\nkey a\n" + WRONG + "wait 300\nkey a\nkey Escape\nwait 700\nkey a\n"
                                                        "dump open.json\ntype Secret\nkey Enter\nwait 100\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    const json open = s.dump("open.json");
    EXPECT_TRUE(prompt_field(open)["enabled"]);
    EXPECT_EQ(open["focus"], prompt_field(open)["hwnd"]);
}

// ---- The change-password dialog, a second attempt ----

const std::string SECTION = "[Screen Saver.Brivel Saver]\nPWProtected=1\n";
const std::string OPEN_CHANGE = "wait 100\nkey Alt+s\n";

std::string stored_line(const std::string& password) {
    return "Password=" + scenario::stored_password(password) + "\n";
}

TEST(ChangePasswordAgain, EachAttemptAfterARetypeMismatchIsCheckedInFull) {
    Scenario s;
    s.write_ini(SECTION + "\n[ScreenSaver]\n" + stored_line("old"));
    // Old right, retype wrong: the notice. Then the old one made wrong and
    // the new one twice alike: refused. Then all right: stored.
    auto r = s.run({"/c"}, OPEN_CHANGE + "type old\nkey Tab\ntype one\nkey Tab\ntype two\nkey Enter\nkey Enter\n"
                                         "dump again.json\nkey Shift+Tab\ntype bad\nkey Tab\ntype new1\nkey Tab\n"
                                         "type new1\nkey Enter\ndump refused.json\nkey Enter\ntype old\nkey Tab\n"
                                         "type new1\nkey Tab\ntype new1\nkey Enter\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json again = s.dump("again.json");
    const json change = windows_of(again, "#32770").at(0);
    EXPECT_EQ(change["text"], "Change Password");
    EXPECT_EQ(child(change, IDC_OLDEDIT)["text"], "***") << "the old password went with the mismatch";
    EXPECT_EQ(child(change, IDC_NEWEDIT)["enabled"], true);
    EXPECT_EQ(again["focus"], child(change, IDC_NEWEDIT)["hwnd"]);
    const json refused = s.dump("refused.json");
    EXPECT_EQ(refused["windows"][0]["text"], "Change Password");
    EXPECT_EQ(scenario::message_of(refused),
              "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again.")
        << "a wrong old password was taken after a mismatch";
    EXPECT_NE(s.read_ini().find(stored_line("new1")), std::string::npos) << s.read_ini();
}

TEST(ChangePasswordAgain, TheRightOldPasswordAfterAWrongOneChangesIt) {
    Scenario s;
    s.write_ini(SECTION + "\n[ScreenSaver]\n" + stored_line("old"));
    // A wrong old password empties the fields and shuts the new ones again;
    // the right one then opens them.
    auto r = s.run({"/c"}, OPEN_CHANGE + "type bad\nkey Tab\ntype x1\nkey Tab\ntype x1\nkey Enter\nkey Enter\n"
                                         "dump refused.json\ntype old\nkey Tab\ntype new2\nkey Tab\ntype new2\n"
                                         "key Enter\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json refused = s.dump("refused.json");
    const json change = windows_of(refused, "#32770").at(0);
    for (int id : {IDC_NEWEDIT, IDC_RETYPEEDIT}) EXPECT_EQ(child(change, id)["enabled"], false) << id;
    EXPECT_NE(s.read_ini().find(stored_line("new2")), std::string::npos) << s.read_ini();
    EXPECT_EQ(s.read_ini().find(stored_line("x1")), std::string::npos);
}

// In set mode, a second opening of the dialog after a password was set
// there is change mode: it asks the old password first.
TEST(ChangePasswordAgain, OpenedAgainAfterSettingItAsksTheOldOne) {
    Scenario s;
    s.write_ini(SECTION);
    auto r = s.run({"/c"}, OPEN_CHANGE + "type first\nkey Tab\ntype first\nkey Enter\nkey Alt+s\ndump second.json\n"
                                         "key Escape\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json second = s.dump("second.json");
    const json change = windows_of(second, "#32770").at(0);
    ASSERT_EQ(change["text"], "Change Password");
    EXPECT_EQ(second["focus"], child(change, IDC_OLDEDIT)["hwnd"]);
    EXPECT_EQ(child(change, IDC_OLDEDIT)["enabled"], true);
    EXPECT_EQ(child(change, IDC_NEWEDIT)["enabled"], false);
    EXPECT_EQ(child(change, IDOK)["enabled"], true);
}

}  // namespace
