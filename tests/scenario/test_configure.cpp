// The configure dialog and the change-password dialog, driven headless by
// the keyboard as a user would, judged by the dumps and by control.ini.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include "scrnsave.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using scenario::child;
using scenario::message_of;
using scenario::Scenario;
using scenario::windows_of;

namespace {

// Ends with a newline so key lines can be appended directly; the tests that compare the whole of
// control.ini depend on this exact spacing.
const std::string SECTION = "[Screen Saver.Brivel Saver]\n";
// The closing blank line lets another section follow at once, as in PASSWORD + SECTION, which is
// also the layout expected when OK adds the saver's section after this one.
const std::string PASSWORD = "[ScreenSaver]\nPassword=" + scenario::stored_password("old") + "\n\n";

// Message boxes share the class #32770, so a size of 1 also proves that no box is open. The front
// window comes first: at(0) is the change-password dialog while the configure dialog lies behind
// it.
std::vector<json> dialogs(const json& dump) { return scenario::windows_of(dump, "#32770"); }

// Opens the change-password dialog from a protected configure dialog.
const std::string OPEN_CHANGE = "wait 100\nkey Alt+s\n";

}  // namespace

// Runs once without a stored flag and once with PWProtected=1; button 109 must be enabled exactly
// when box 108 is checked.
TEST(ConfigureDialog, ShowsTheStoredFlagAndTheInformationLines) {
    for (const char* stored : {"", "1"}) {
        Scenario s;
        // The empty string stands for no control.ini at all, not for an empty value, so the first
        // round covers the defaults.
        if (*stored) s.write_ini(SECTION + "PWProtected=" + stored + "\n");
        auto r = s.run({"/c"}, "wait 100\ndump d.json\nkey Escape\n");
        EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
        const json d = s.dump("d.json");
        ASSERT_EQ(dialogs(d).size(), 1u);
        const json dlg = dialogs(d)[0];
        EXPECT_EQ(dlg["text"], "Brivel Saver");
        EXPECT_EQ(child(dlg, 108)["checked"], *stored ? 1 : 0);
        EXPECT_EQ(child(dlg, 109)["enabled"], *stored != 0);
        EXPECT_EQ(child(dlg, 1001)["text"], "Brivel Software");
        EXPECT_EQ(child(dlg, 1002)["text"], "www.brivel-software.example");
        EXPECT_EQ(d["focus"], child(dlg, 1)["hwnd"]) << "the first tab stop, OK, has the focus";
        EXPECT_EQ(child(dlg, 1)["default"], true);
    }
}

// Two presses of Alt+p take the box from 0 to 1 and back to 0, and button 109 has to follow both
// times.
TEST(ConfigureDialog, TheCheckBoxEnablesSetPasswordAndNothingIsWrittenBeforeOk) {
    Scenario s;
    auto r = s.run({"/c"}, "wait 100\nkey Alt+p\ndump one.json\nkey Alt+p\ndump two.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED);
    const json one = dialogs(s.dump("one.json")).at(0), two = dialogs(s.dump("two.json")).at(0);
    EXPECT_EQ(child(one, 108)["checked"], 1);
    EXPECT_EQ(child(one, 109)["enabled"], true);
    EXPECT_EQ(child(two, 108)["checked"], 0);
    EXPECT_EQ(child(two, 109)["enabled"], false);
    // This scenario starts without a control.ini, so the mere existence of the file would betray a
    // write.
    EXPECT_FALSE(s.ini_exists()) << "Cancel wrote something";
}

// One way to leave the configure dialog. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct WayOut {
    const char* name;
    // The part of control.ini that follows the foreign section before the run; empty means the
    // saver has no section yet.
    std::string stored;
    std::string keys;
    // What must follow the foreign section afterwards, compared to the last byte, blank lines
    // included.
    std::string expected_ini;
};

class ConfigureWaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(ConfigureWaysOut, WriteTheFlagOnlyOnOk) {
    Scenario s;
    // A comment line and a section of another program come first, so that the comparison of the
    // whole file also shows that writing the flag leaves them as they were.
    const std::string other = "; the user's own notes\n[Other]\nkey=value\n\n";
    s.write_ini(other + GetParam().stored);
    auto r = s.run({"/c"}, "wait 100\n" + GetParam().keys);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    EXPECT_EQ(s.read_ini(), other + GetParam().expected_ini);
}

// Unchecking must store 0 rather than drop the key, and OK without a change still creates the
// section with 0. The cancel and close cases toggle the box first, so there is a change to
// discard.
INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigureWaysOut,
    ::testing::Values(WayOut{"ok_checks", PASSWORD, "key Alt+p\nkey Enter\n", PASSWORD + SECTION + "PWProtected=1\n"},
                      WayOut{"ok_unchecks_to_zero", SECTION + "PWProtected=1\n", "key Alt+p\nkey Enter\n",
                             SECTION + "PWProtected=0\n"},
                      WayOut{"ok_unchanged_still_writes", "", "key Enter\n", SECTION + "PWProtected=0\n"},
                      WayOut{"cancel_writes_nothing", SECTION + "PWProtected=1\n", "key Alt+p\nkey Escape\n",
                             SECTION + "PWProtected=1\n"},
                      WayOut{"close_writes_nothing", "", "key Alt+p\nkey Alt+F4\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With no password stored there is no old one to ask for: field 104 is disabled, the focus starts
// in 105, and OK stays disabled until something is typed.
TEST(ChangePassword, SetModeWaitsForANewPassword) {
    Scenario s;
    s.write_ini(SECTION + "PWProtected=1\n");
    // The single Backspace removes the only letter typed, so Enter meets an empty field. The last
    // Escape is for the configure dialog.
    auto r = s.run({"/c"}, OPEN_CHANGE + "dump open.json\ntype a\ndump typed.json\nkey Backspace\nkey Enter\n"
                                         "dump after.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json open = s.dump("open.json");
    const json change = dialogs(open).at(0);
    EXPECT_EQ(change["text"], "Change Password");
    EXPECT_EQ(child(change, 104)["enabled"], false);
    EXPECT_EQ(child(change, 100)["enabled"], false);
    EXPECT_EQ(open["focus"], child(change, 105)["hwnd"]);
    EXPECT_EQ(child(change, 1)["enabled"], false);
    EXPECT_EQ(child(change, 2)["default"], true);
    const json typed = dialogs(s.dump("typed.json")).at(0);
    EXPECT_EQ(child(typed, 1)["enabled"], true);
    // One letter moves the default from Cancel to OK, which decides what Enter does in the field.
    EXPECT_EQ(child(typed, 1)["default"], true);
    // Emptied again, Enter in the field is Cancel: the dialog is gone, nothing stored.
    const json after = s.dump("after.json");
    ASSERT_EQ(dialogs(after).size(), 1u);
    EXPECT_EQ(dialogs(after)[0]["text"], "Brivel Saver");
    EXPECT_EQ(after["focus"], child(dialogs(after)[0], 1)["hwnd"]) << "the focus is back on OK";
    EXPECT_EQ(s.read_ini().find("Password="), std::string::npos);
}

// "Secret" and "sECRET" count as the same password, since the two fields are compared without
// regard to case.
TEST(ChangePassword, SetsAConvertedPasswordAcceptingRetypesThatDifferInCase) {
    Scenario s;
    s.write_ini(SECTION + "PWProtected=1\n");
    // The first Enter accepts the change-password dialog and the second the configure dialog; the
    // dump between them catches the focus on return.
    auto r = s.run({"/c"}, OPEN_CHANGE + "type Secret\nkey Tab\ntype sECRET\nkey Enter\ndump after.json\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    // The newline at the end of the searched text pins the end of the value, so a longer stored
    // password would not match.
    EXPECT_NE(s.read_ini().find("[ScreenSaver]\nPassword=" + scenario::stored_password("Secret") + "\n"), std::string::npos)
        << s.read_ini();
    EXPECT_EQ(s.read_ini().find("Secret"), std::string::npos) << "the password is stored in the clear";
    const json after = s.dump("after.json");
    EXPECT_EQ(after["focus"], child(dialogs(after).at(0), 1)["hwnd"]);
}

TEST(ChangePassword, ARetypeMismatchSaysSoAndClearsBothNewFields) {
    Scenario s;
    s.write_ini(SECTION + "PWProtected=1\n");
    // Enter first raises the box and then dismisses it; the two Escapes leave the change-password
    // dialog and the configure dialog.
    auto r = s.run({"/c"}, OPEN_CHANGE + "type one\nkey Tab\ntype two\nkey Enter\ndump box.json\nkey Enter\n"
                                         "dump fields.json\nkey Escape\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json box = s.dump("box.json");
    // The box carries the same caption as the dialog behind it, so the message text is what
    // identifies it.
    EXPECT_EQ(box["windows"][0]["text"], "Change Password");
    EXPECT_EQ(message_of(box), "The values for New Password and Retype New Password do not match.\n\nTry again.");
    const json fields = s.dump("fields.json");
    const json change = dialogs(fields).at(0);
    EXPECT_EQ(child(change, 105)["text"], "");
    EXPECT_EQ(child(change, 106)["text"], "");
    EXPECT_EQ(fields["focus"], child(change, 105)["hwnd"]);
    // Clearing the fields puts the dialog back in its opening state, with OK disabled until a new
    // password is typed.
    EXPECT_EQ(child(change, 1)["enabled"], false);
}

// With a password stored, the focus starts in 104 and the new fields wait for text there.
TEST(ChangePassword, ChangeModeNeedsTheOldPasswordFirst) {
    Scenario s;
    s.write_ini(SECTION + "PWProtected=1\n\n[ScreenSaver]\nPassword=" + scenario::stored_password("old") + "\n");
    // A wrong "x" is enough to enable the new fields; the old password is checked only when Enter
    // presses OK.
    auto r = s.run({"/c"}, OPEN_CHANGE + "dump open.json\ntype x\ndump typed.json\nkey Enter\ndump box.json\n"
                                         "key Enter\ndump cleared.json\nkey Escape\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json open = s.dump("open.json");
    const json change = dialogs(open).at(0);
    EXPECT_EQ(open["focus"], child(change, 104)["hwnd"]);
    for (int id : {101, 105, 102, 106}) EXPECT_EQ(child(change, id)["enabled"], false) << id;
    // Unlike the mode without a stored password, OK is enabled from the start here.
    EXPECT_EQ(child(change, 1)["enabled"], true);
    const json typed = dialogs(s.dump("typed.json")).at(0);
    for (int id : {101, 105, 102, 106}) EXPECT_EQ(child(typed, id)["enabled"], true) << id;
    // "x" is not the old password.
    const json box = s.dump("box.json");
    EXPECT_EQ(box["windows"][0]["text"], "Change Password");
    EXPECT_EQ(message_of(box),
              "The value for Old Password is not correct.\n\nCheck your screen-saver password, and then try again.");
    const json cleared = s.dump("cleared.json");
    const json after = dialogs(cleared).at(0);
    for (int id : {104, 105, 106}) EXPECT_EQ(child(after, id)["text"], "") << id;
    EXPECT_EQ(cleared["focus"], child(after, 104)["hwnd"]);
    // Emptying 104 disables the new fields again, so a second attempt begins just like the first.
    EXPECT_EQ(child(after, 105)["enabled"], false);
    EXPECT_NE(s.read_ini().find("Password=" + scenario::stored_password("old")), std::string::npos) << "the password changed";
}

// An empty new password over an old one would leave a protection that an
// empty Enter opens: it is refused, said, and the old password stays.
TEST(ChangePassword, AnEmptyNewPasswordIsRefusedWhileProtected) {
    Scenario s;
    const std::string before = SECTION + "PWProtected=1\n\n" + PASSWORD;
    s.write_ini(before);
    // The correct old password gets past the first check, so the empty new field is what raises
    // the box.
    auto r = s.run({"/c"}, OPEN_CHANGE + "type old\nkey Enter\ndump box.json\nkey Enter\ndump back.json\nkey Escape\n"
                                         "key Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json box = s.dump("box.json");
    EXPECT_EQ(box["windows"][0]["text"], "Change Password");
    EXPECT_EQ(message_of(box), "The value for New Password is empty. A password-protected screen saver needs a "
                               "password.\n\nType a new password, or choose Cancel.");
    const json back = s.dump("back.json");
    const json change = dialogs(back).at(0);
    EXPECT_EQ(change["text"], "Change Password") << "the dialog did not stay";
    EXPECT_EQ(back["focus"], child(change, 105)["hwnd"]);
    EXPECT_EQ(s.read_ini(), before);
    // The first Enter submits the empty field and the second dismisses the notice; the saver must
    // still be up when the script ends.
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\nkey Enter\nkey Enter\nwait 100\n").exit_code, 3)
        << "an empty Enter opened the saver";
}

// All three runs share one scenario, so the saver reads the control.ini that the dialogs wrote.
TEST(UserPath, ConfigureThenUnlock) {
    Scenario s;
    // Alt+p has to come before Alt+s, because the button is disabled until the box is checked. The
    // quotes keep the space inside the typed password.
    auto r = s.run({"/c"}, "wait 100\nkey Alt+p\nkey Alt+s\ntype \"my pass\"\nkey Tab\ntype \"my pass\"\nkey Enter\n"
                           "key Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    EXPECT_NE(s.read_ini().find("PWProtected=1"), std::string::npos) << s.read_ini();
    // Protected now: a key asks, a wrong password is refused, the right one ends it.
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\ntype nope\nkey Enter\nkey Enter\nwait 100\n").exit_code, 3);
    // Stored as "my pass" and typed in capitals: unlocking ignores case too.
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\ntype \"MY PASS\"\nkey Enter\n").exit_code, 0);
}
