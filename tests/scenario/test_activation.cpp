// The activation and the focus across the dialogs' own boxes and another
// program taking the activation: the unlock prompt and the notice keep
// both when another program asks for them, and a dialog that an owned box
// (help, a message) disabled gives the focus back to the control that had
// it when the box goes.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <string>

using nlohmann::json;
using scenario::child;
using scenario::Scenario;
using scenario::windows_of;

namespace {

std::string protected_with(const std::string& password) {
    return "[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" +
           scenario::stored_password(password) + "\n";
}

// The one dialog up, or null.
json only_dialog(const json& dump) {
    const auto dialogs = windows_of(dump, "#32770");
    return dialogs.size() == 1 ? json(dialogs[0]) : json();
}

}  // namespace

TEST(Activation, ThePromptKeepsItWhenAnotherProgramTakesItAndThePasswordStillArrives) {
    Scenario s;
    s.write_ini(protected_with("secret"));
    auto r = s.run({"/s"}, "wait 100\nkey a\nfocus-out\ndump d.json\ntype secret\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    const json d = s.dump("d.json");
    const json prompt = only_dialog(d);
    ASSERT_TRUE(prompt.is_object()) << d.dump();
    EXPECT_EQ(d["active"], prompt["hwnd"]);
    EXPECT_EQ(d["focus"], child(prompt, 107)["hwnd"]) << "the password field lost the focus";
}

TEST(Activation, TheNoticeKeepsItWhenAnotherProgramTakesItAndEnterStillClosesIt) {
    Scenario s;
    s.write_ini(protected_with("secret"));
    auto r = s.run({"/s"},
                   "wait 100\nkey a\ntype wrong\nkey Enter\nfocus-out\ndump notice.json\nkey Enter\n"
                   "dump after.json\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const json notice = s.dump("notice.json");
    bool notice_active = false;
    for (const json& w : windows_of(notice, "#32770"))
        for (const json& c : w["children"])
            if (c["text"].get<std::string>().rfind("Incorrect password", 0) == 0)
                notice_active = notice["active"] == w["hwnd"];
    EXPECT_TRUE(notice_active) << notice.dump();
    EXPECT_TRUE(windows_of(s.dump("after.json"), "#32770").empty()) << "Enter did not reach the notice";
}

// F1's help box over the configure dialog: afterwards the focus is on the
// check box again, so Space checks it rather than pressing OK.
TEST(Activation, TheConfigureDialogGivesTheFocusBackAfterItsHelpBox) {
    Scenario s;
    auto r = s.run({"/c"},
                   "wait 100\nkey Tab\nkey Tab\ndump before.json\nkey F1\nwait 100\nkey Enter\n"
                   "dump after.json\nkey Space\ndump checked.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json before = s.dump("before.json"), after = s.dump("after.json");
    const json dialog = only_dialog(before);
    ASSERT_TRUE(dialog.is_object());
    ASSERT_EQ(before["focus"], child(dialog, 108)["hwnd"]) << "Tab, Tab is not on the check box";
    EXPECT_EQ(after["focus"], before["focus"]);
    EXPECT_TRUE(only_dialog(s.dump("checked.json")).is_object()) << "Space ended the dialog";
    EXPECT_EQ(s.read_ini().find("PWProtected"), std::string::npos) << s.read_ini();
}

// The same after the message that Help could not start, over the
// change-password dialog: the focus goes back to Retype, not to New.
TEST(Activation, TheChangePasswordDialogGivesTheFocusBackAfterAMessage) {
    Scenario s;
    s.write_ini("[Screen Saver.Brivel Saver]\nPWProtected=1\n");
    auto r = s.run({"/c"},
                   "wait 100\nkey Alt+s\nkey Tab\ndump before.json\nkey F1\nwait 100\nkey Enter\ndump after.json\n"
                   "key Escape\nkey Escape\nkey Escape\n",
                   "640x480", {{"BRIVEL_HELP_FAILS", "1"}});
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json before = s.dump("before.json"), after = s.dump("after.json");
    ASSERT_FALSE(before["focus"].is_null());
    EXPECT_EQ(after["focus"], before["focus"]) << "the focus moved while the message was up";
}
