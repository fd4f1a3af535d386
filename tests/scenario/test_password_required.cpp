// No protection without a password: in either saver's configure dialog, OK
// with Password Protected checked and no password stored opens the
// change-password dialog first. A password set there lets OK go on and
// store the flag; Cancel there leaves the configure dialog open and nothing
// stored, since a protection that an empty Enter opens protects nothing.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using nlohmann::json;
using scenario::child;
using scenario::Scenario;
using scenario::windows_of;

namespace {

struct Program {
    const char* name;
    const char* path;
    std::string section;
    std::string dialog;  // the configure dialog's caption
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class PasswordRequired : public ::testing::TestWithParam<Program> {};

std::vector<json> dialogs(const json& dump) { return windows_of(dump, "#32770"); }

}  // namespace

TEST_P(PasswordRequired, CancelInTheChangePasswordDialogKeepsTheDialogAndStoresNothing) {
    Scenario s(GetParam().path);
    auto r = s.run({"/c"}, "wait 100\nkey Alt+p\nkey Enter\ndump asked.json\nkey Escape\ndump back.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json asked = s.dump("asked.json");
    ASSERT_EQ(dialogs(asked).size(), 2u) << "OK did not ask for a password";
    EXPECT_EQ(dialogs(asked)[0]["text"], "Change Password");
    EXPECT_EQ(dialogs(asked)[1]["text"], GetParam().dialog);
    EXPECT_EQ(asked["focus"], child(dialogs(asked)[0], 105)["hwnd"]) << "not in set mode";
    const json back = s.dump("back.json");
    ASSERT_EQ(dialogs(back).size(), 1u) << "the configure dialog closed";
    EXPECT_EQ(dialogs(back)[0]["text"], GetParam().dialog);
    EXPECT_EQ(child(dialogs(back)[0], 108)["checked"], 1) << "the dialog is as the user left it";
    EXPECT_FALSE(s.ini_exists()) << s.read_ini();
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\n").exit_code, CLOSED) << "the saver is protected";
}

TEST_P(PasswordRequired, APasswordSetThereLetsOkStoreTheFlag) {
    Scenario s(GetParam().path);
    auto r = s.run({"/c"}, "wait 100\nkey Alt+p\nkey Enter\ntype abc\nkey Tab\ntype abc\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << "OK did not go on\n" << r.err;
    const std::string ini = s.read_ini();
    EXPECT_NE(ini.find(GetParam().section + "PWProtected=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[ScreenSaver]\nPassword=" + scenario::stored_password("abc") + "\n"), std::string::npos) << ini;
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\nkey Enter\nkey Enter\nwait 100\n").exit_code, STILL_RUNNING)
        << "an empty Enter opened the saver";
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\ntype abc\nkey Enter\n").exit_code, CLOSED);
}

// With a password stored, or with the box unchecked, OK asks nothing.
TEST_P(PasswordRequired, OkAsksNothingWhenThereIsAPasswordOrNoProtection) {
    Scenario s(GetParam().path);
    const std::string password = "[ScreenSaver]\nPassword=" + scenario::stored_password("abc") + "\n";
    s.write_ini(password);
    auto r = s.run({"/c"}, "wait 100\nkey Alt+p\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    EXPECT_EQ(s.read_ini(), password + "\n" + GetParam().section + "PWProtected=1\n");

    Scenario none(GetParam().path);
    r = none.run({"/c"}, "wait 100\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    EXPECT_EQ(none.read_ini(), GetParam().section + "PWProtected=0\n");
}

INSTANTIATE_TEST_SUITE_P(
    Savers, PasswordRequired,
    ::testing::Values(Program{"bouncer", BRIVEL_PROGRAM, "[Screen Saver.Brivel Saver]\n", "Brivel Saver"},
                      Program{"blank", BRIVEL_BLANK_PROGRAM, "[Screen Saver.Blank Screen]\n", "Blank Screen Setup"}),
    [](const auto& info) { return std::string(info.param.name); });
