// The dialog manager on a dialog odder than the program's own: a label, a
// field, a group of three check boxes (one of them disabled), and three
// push buttons of which two carry the default style and two share a
// mnemonic. Every key of its keyboard interface (Tab, the arrows within a
// group, Space, Enter, Escape, mnemonics with Alt and alone) and the
// mouse and the space bar on one button or two at once; and the pure rule
// that finds a text's mnemonic.
#include "runtime_fixture.h"
#include "user/dialog_manager.h"
#include "user/message_kinds.h"

#include <string>
#include <vector>

namespace {

constexpr WORD ID_LABEL = 50, ID_FIELD = 107, ID_BEEP = 44, ID_THREE = 45, ID_OFF = 46, ID_APPLY = 30,
               ID_AGAIN = 31;

// What the dialog heard: each command's id, and at Cancel the check marks.
// What Apply and Again were when a command came: their state (BM_GETSTATE)
// and their button style.
struct Moment {
    LRESULT apply_state = -1, again_state = -1;
    DWORD apply_style = 0, again_style = 0;
};
struct Heard {
    std::vector<WORD> commands;
    std::vector<Moment> moments;  // one per command
    std::string field;
    UINT beep = 9, three = 9;
};
Heard g_heard;
// Set by a test before the dialog runs.
WORD g_default_id = 0;     // DM_SETDEFID at WM_INITDIALOG, when not 0
bool g_disable_apply = false;

BOOL CALLBACK OddDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            if (g_default_id) SendMessage(hDlg, DM_SETDEFID, g_default_id, 0);
            if (g_disable_apply) EnableWindow(GetDlgItem(hDlg, ID_APPLY), FALSE);
            return TRUE;
        case WM_COMMAND: {
            // The field's own notices (focus, change) are not the keys' commands.
            if (wParam == ID_FIELD) return TRUE;
            g_heard.commands.push_back(WORD(wParam));
            g_heard.moments.push_back({SendDlgItemMessage(hDlg, ID_APPLY, BM_GETSTATE, 0, 0),
                                       SendDlgItemMessage(hDlg, ID_AGAIN, BM_GETSTATE, 0, 0),
                                       DWORD(GetWindowLong(GetDlgItem(hDlg, ID_APPLY), GWL_STYLE)) & 0x0F,
                                       DWORD(GetWindowLong(GetDlgItem(hDlg, ID_AGAIN), GWL_STYLE)) & 0x0F});
            if (wParam == IDCANCEL) {
                char buf[64] = {};
                GetDlgItemText(hDlg, ID_FIELD, buf, sizeof buf);
                g_heard.field = buf;
                g_heard.beep = IsDlgButtonChecked(hDlg, ID_BEEP);
                g_heard.three = IsDlgButtonChecked(hDlg, ID_THREE);
                EndDialog(hDlg, 77);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// The dialog's client area starts at screen (100, 100).
class OddDialogTest : public RuntimeTest {
protected:
    explicit OddDialogTest(const std::string& script) : RuntimeTest(640, 480, script) {
        g_heard = Heard{};
        g_default_id = 0;
        g_disable_apply = false;
    }
    int run() {
        const std::vector<rt::DialogControl> controls{
            {{10, 10, 60, 24}, ID_LABEL, WS_VISIBLE | WS_GROUP | SS_LEFT, "Static", "&Mode:"},
            {{70, 10, 200, 24}, ID_FIELD, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "Edit", ""},
            {{10, 30, 100, 44}, ID_BEEP, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, "Button", "&Beep"},
            {{10, 46, 100, 60}, ID_THREE, WS_VISIBLE | WS_TABSTOP | BS_AUTO3STATE, "Button", "&Three"},
            {{10, 62, 100, 76}, ID_OFF, WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, "Button", "&Off"},
            {{10, 90, 80, 110}, ID_APPLY, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, "Button", "&Apply"},
            {{90, 90, 160, 110}, ID_AGAIN, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Button", "&Again"},
            {{170, 90, 240, 110}, IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Button", "Save && &Quit"},
        };
        HWND dlg = rt::make_dialog(runtime().user(), instance(), WS_POPUP | WS_CAPTION | DS_MODALFRAME, "", "Odd",
                                   {100, 100, 360, 230}, 0, 0, false, controls, OddDialog);
        if (!dlg) return -2;
        return rt::run_dialog(runtime().user(), dlg, 0);
    }
    unsigned beeps() { return runtime().user().input().beeps; }
};

struct OddCase {
    const char* name;
    std::string script;
    std::vector<WORD> commands;  // the last one is Cancel's
    UINT beep = 0, three = 0;
    std::string field;
    WORD default_id = 0;
    bool disable_apply = false;
    unsigned beeps = 0;
};

void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.name;
}

OddCase odd(const char* name, std::string script, std::vector<WORD> commands, UINT beep = 0, UINT three = 0,
            std::string field = "", WORD default_id = 0, bool disable_apply = false, unsigned beeps = 0) {
    OddCase c;
    c.name = name;
    c.script = std::move(script);
    c.commands = std::move(commands);
    c.beep = beep;
    c.three = three;
    c.field = std::move(field);
    c.default_id = default_id;
    c.disable_apply = disable_apply;
    c.beeps = beeps;
    return c;
}

class OddKeys : public OddDialogTest, public ::testing::WithParamInterface<OddCase> {
protected:
    OddKeys() : OddDialogTest(GetParam().script) {}
};

TEST_P(OddKeys, GoWhereTheyShould) {
    const OddCase& c = GetParam();
    g_default_id = c.default_id;
    g_disable_apply = c.disable_apply;
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(g_heard.commands, c.commands);
    EXPECT_EQ(g_heard.beep, c.beep) << "Beep's mark";
    EXPECT_EQ(g_heard.three, c.three) << "Three's mark";
    EXPECT_EQ(g_heard.field, c.field);
    EXPECT_EQ(beeps(), c.beeps);
}

// Space on a check box is its click; the commands say where the focus was.
const std::string ESC = "key Escape\n";
INSTANTIATE_TEST_SUITE_P(
    Dialog, OddKeys,
    ::testing::Values(
        // Tab: field, Beep, Three, (Off is disabled) Apply, Again, Quit, and round to the field.
        odd("tab_order_skips_the_disabled",
            "key Tab\nkey Space\nkey Tab\nkey Space\nkey Tab\nkey Tab\nkey Tab\nkey Tab\ntype x\n" + ESC,
            {ID_BEEP, ID_THREE, IDCANCEL}, 1, 1, "x"),
        odd("shift_tab_from_the_field_wraps_to_the_last",
            "key Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkey Space\n" + ESC, {ID_THREE, IDCANCEL}, 0,
            1),
        // The arrows stay in the group, pass over Off and wrap both ways.
        odd("arrows_wrap_within_the_group",
            "key Tab\nkey Down\nkey Space\nkey Down\nkey Space\nkey Up\nkey Space\nkey Up\nkey Space\n"
            "key Left\nkey Space\nkey Right\nkey Space\n" + ESC,
            {ID_THREE, ID_BEEP, ID_THREE, ID_BEEP, ID_THREE, ID_BEEP, IDCANCEL}, 1, 0),
        odd("arrows_among_the_buttons", "key Shift+Tab\nkey Down\nkey Enter\nkey Up\nkey Up\nkey Enter\n" + ESC,
            {ID_APPLY, ID_AGAIN, IDCANCEL}),
        // A three-state box goes round its three marks.
        odd("three_states_round", "key Tab\nkey Tab\nkey Space\nkey Space\nkey Space\nkey Space\n" + ESC,
            {ID_THREE, ID_THREE, ID_THREE, ID_THREE, IDCANCEL}, 0, 1),
        // Enter away from a push button: the dialog's default id, IDOK, which no control has.
        odd("enter_in_the_field_is_the_default_id", "key Enter\n" + ESC, {IDOK, IDCANCEL}),
        odd("enter_on_a_check_box_is_the_default_id", "key Tab\nkey Enter\n" + ESC, {IDOK, IDCANCEL}),
        odd("default_id_set_to_the_second_default", "key Enter\n" + ESC, {ID_AGAIN, IDCANCEL}, 0, 0, "", ID_AGAIN),
        // A default button that is disabled: Enter beeps and says nothing.
        odd("disabled_default", "key Enter\ntype y\n" + ESC, {IDCANCEL}, 0, 0, "y", ID_APPLY, true, 1),
        // Enter on a focused button is that button, whatever the default.
        odd("enter_on_a_focused_button", "key Shift+Tab\nkey Shift+Tab\nkey Enter\n" + ESC, {ID_AGAIN, IDCANCEL}, 0,
            0, "", ID_APPLY),
        // Alt and a letter, from the field: the first after the focus, then the next.
        odd("shared_mnemonic_goes_round", "key Alt+a\nkey Alt+a\nkey Alt+a\n" + ESC,
            {ID_APPLY, ID_AGAIN, ID_APPLY, IDCANCEL}),
        odd("check_box_mnemonic_clicks_it", "key Alt+b\nkey Alt+t\nkey Alt+b\nkey Alt+b\n" + ESC,
            {ID_BEEP, ID_THREE, ID_BEEP, ID_BEEP, IDCANCEL}, 1, 1),
        // A disabled control's mnemonic does nothing; a label's goes to its field.
        odd("disabled_and_label_mnemonics", "key Tab\nkey Alt+o\nkey Space\nkey Alt+m\ntype ok\n" + ESC,
            {ID_BEEP, IDCANCEL}, 1, 0, "ok"),
        // A letter alone is a mnemonic away from the field, and typed in it.
        odd("letter_alone", "key Tab\ntype t\ntype m\ntype b\ntype q\n" + ESC, {ID_THREE, IDCANCEL}, 0, 1, "bq"),
        // "&&" is an ampersand, not a mnemonic: Quit's is Q alone.
        odd("doubled_ampersand", "key Tab\ntype s\nkey Alt+s\nkey Alt+q\n", {IDCANCEL}, 0, 0, "", 0, false, 1)),
    [](const auto& info) { return std::string(info.param.name); });

// Two push buttons of the default style: only one shows it at a time,
// the focused push button, else the one the default id names, else none.
class TwoDefaults : public OddDialogTest {
protected:
    TwoDefaults() : OddDialogTest("key Enter\nkey Shift+Tab\nkey Shift+Tab\nkey Enter\nkey Tab\nkey Enter\n") {}
};

TEST_F(TwoDefaults, OnlyOneShowsTheDefaultStyle) {
    const DWORD DEF = BS_DEFPUSHBUTTON, PUSH = BS_PUSHBUTTON;
    g_default_id = ID_APPLY;
    EXPECT_EQ(run(), 77);
    ASSERT_EQ(g_heard.commands, (std::vector<WORD>{ID_APPLY, ID_AGAIN, IDCANCEL}));
    // In the field: the one named.
    EXPECT_EQ(g_heard.moments[0].apply_style, DEF);
    EXPECT_EQ(g_heard.moments[0].again_style, PUSH);
    // On Again: Again.
    EXPECT_EQ(g_heard.moments[1].apply_style, PUSH);
    EXPECT_EQ(g_heard.moments[1].again_style, DEF);
    // On Cancel: neither.
    EXPECT_EQ(g_heard.moments[2].apply_style, PUSH);
    EXPECT_EQ(g_heard.moments[2].again_style, PUSH);
}

class TwoDefaultsNoneNamed : public OddDialogTest {
protected:
    TwoDefaultsNoneNamed() : OddDialogTest("key Enter\nkey Escape\n") {}
};

TEST_F(TwoDefaultsNoneNamed, NeitherShowsItWhileTheFieldHasTheFocus) {
    EXPECT_EQ(run(), 77);
    ASSERT_EQ(g_heard.commands, (std::vector<WORD>{IDOK, IDCANCEL}));
    EXPECT_EQ(g_heard.moments[0].apply_style, DWORD(BS_PUSHBUTTON));
    EXPECT_EQ(g_heard.moments[0].again_style, DWORD(BS_PUSHBUTTON));
}

// The mouse and the space bar on one button, and on two.
class PressesTest : public OddDialogTest {
protected:
    using OddDialogTest::OddDialogTest;
};

// Apply is at screen (110..180, 190..210); Again at (190..260, 190..210).
class MouseHeldThenSpace : public PressesTest {
protected:
    MouseHeldThenSpace() : PressesTest("move 140 200\npress left\nkey Space\nrelease left\nkey Escape\n") {}
};

TEST_F(MouseHeldThenSpace, ClicksTheButtonOnce) {
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(g_heard.commands, (std::vector<WORD>{ID_APPLY, IDCANCEL}));
}

class SpaceHeldThenMouse : public PressesTest {
protected:
    // Space held on Again; the mouse clicks Apply meanwhile; Space repeats
    // and comes up on Apply.
    SpaceHeldThenMouse()
        : PressesTest("key Shift+Tab\nkey Shift+Tab\nkeydown Space\nmove 140 200\npress left\nrelease left\n"
                      "keydown Space\nkeyup Space\nkey Escape\n") {}
};

TEST_F(SpaceHeldThenMouse, ClicksOnlyTheClickedOneAndLeavesTheOtherOut) {
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(g_heard.commands, (std::vector<WORD>{ID_APPLY, IDCANCEL}));
    ASSERT_EQ(g_heard.moments.size(), 2u);
    EXPECT_EQ(g_heard.moments[0].again_state & 0x0004, 0) << "Again stays pushed in after it lost the press";
}

class SpaceCarriedByTab : public PressesTest {
protected:
    // Space goes down on Apply, Tab moves on to Again, Space comes up there;
    // then a whole press on Again.
    SpaceCarriedByTab()
        : PressesTest("key Shift+Tab\nkey Shift+Tab\nkey Shift+Tab\nkeydown Space\nkey Tab\nkeyup Space\nkey Space\n"
                      "key Escape\n") {}
};

TEST_F(SpaceCarriedByTab, ClicksNeitherUntilAWholePress) {
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(g_heard.commands, (std::vector<WORD>{ID_AGAIN, IDCANCEL}));
    ASSERT_EQ(g_heard.moments.size(), 2u);
    EXPECT_EQ(g_heard.moments[0].apply_state & 0x0004, 0) << "Apply stays pushed in after the focus left it";
}

class SpaceRepeat : public PressesTest {
protected:
    SpaceRepeat()
        : PressesTest("key Shift+Tab\nkey Shift+Tab\nkeydown Space\nkeydown Space\nkeydown Space\nkeyup Space\n"
                      "key Escape\n") {}
};

TEST_F(SpaceRepeat, AHeldSpaceClicksOnceOnItsRelease) {
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(g_heard.commands, (std::vector<WORD>{ID_AGAIN, IDCANCEL}));
}

// ---- The mnemonic of a text ----

TEST(MnemonicOf, TheLetterAfterASingleAmpersand) {
    const struct {
        const char* text;
        char mnemonic;
    } cases[] = {
        {"&Name", 'N'},  {"na&me", 'M'},  {"name&", 0},     {"&", 0},        {"", 0},
        {"a&&b", 0},     {"a&&&b", 'B'},  {"&&&&", 0},      {"&&&x&y", 'X'}, {"&a&b", 'A'},
        {"&1", '1'},     {"& x", ' '},    {"\xE9&\xE9", '\xC9'},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::mnemonic_of(c.text), c.mnemonic) << "\"" << c.text << "\"";
}

}  // namespace
