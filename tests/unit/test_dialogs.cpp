// The dialog manager: the keyboard of a modal dialog (tab order, the
// default button and Enter, Escape, mnemonics), DM_SETDEFID, the
// message-filter hook of the modal loop, and message boxes. Each dialog
// runs its real modal loop on a headless display fed by a script.
#include "runtime_fixture.h"
#include "user/dialog_manager.h"

#include <string>
#include <vector>

namespace {

std::vector<WORD> g_commands;
std::string g_field;
bool g_set_default_to_cancel = false;

// Ends on Cancel, records every command and what the field held.
BOOL CALLBACK RecordingDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            if (g_set_default_to_cancel) SendMessage(hDlg, DM_SETDEFID, IDCANCEL, 0);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL || wParam == 30 || wParam == 31) {
                g_commands.push_back(wParam);
                char buf[64] = {};
                GetDlgItemText(hDlg, 107, buf, sizeof buf);
                g_field = buf;
                if (wParam == IDCANCEL) EndDialog(hDlg, 77);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// A runtime whose headless display plays `script` to the dialog.
class Dialogs : public RuntimeTest {
protected:
    explicit Dialogs(const std::string& script) : RuntimeTest(640, 480, script) {
        g_commands.clear();
        g_field.clear();
        g_set_default_to_cancel = false;
    }
    // The unlock prompt's template (an edit, OK as default, Cancel) with the
    // test's own procedure.
    int run_prompt_template() { return DialogBox(instance(), MAKEINTRESOURCE(2001), 0, RecordingDialog); }
};

struct KeysCase {
    const char* name;
    std::string script;
    std::vector<WORD> commands;
    std::string field;
};

class DialogKeys : public Dialogs, public ::testing::WithParamInterface<KeysCase> {
protected:
    DialogKeys() : Dialogs(GetParam().script) {}
};

TEST_P(DialogKeys, GiveTheCommandsAUserExpects) {
    EXPECT_EQ(run_prompt_template(), 77);
    EXPECT_EQ(g_commands, GetParam().commands);
    EXPECT_EQ(g_field, GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Keyboard, DialogKeys,
    ::testing::Values(
        // The first tab stop, the field, has the focus; Enter is the default button's command.
        KeysCase{"enter_is_ok", "type ab\nkey Enter\nkey Escape\n", {IDOK, IDCANCEL}, "ab"},
        // Tab goes field, OK, Cancel; Space presses the focused button.
        KeysCase{"tab_order", "key Tab\nkey Tab\nkey Space\n", {IDCANCEL}, ""},
        KeysCase{"shift_tab_wraps", "key Shift+Tab\nkey Space\n", {IDCANCEL}, ""},
        // The default follows the focus among push buttons: Enter on Cancel is Cancel.
        KeysCase{"default_follows_focus", "key Tab\nkey Tab\nkey Enter\n", {IDCANCEL}, ""},
        KeysCase{
            "tab_back_to_field_selects_all", "type abc\nkey Tab\nkey Shift+Tab\ntype z\nkey Escape\n", {IDCANCEL}, "z"},
        KeysCase{"escape_is_cancel", "type x\nkey Escape\n", {IDCANCEL}, "x"}),
    [](const auto& info) { return std::string(info.param.name); });

class DefaultId : public Dialogs {
protected:
    DefaultId() : Dialogs("key Enter\n") {}
};

TEST_F(DefaultId, SetByTheProcedureDecidesWhatEnterMeans) {
    g_set_default_to_cancel = true;
    EXPECT_EQ(run_prompt_template(), 77);
    EXPECT_EQ(g_commands, std::vector<WORD>{IDCANCEL});
}

std::vector<std::pair<int, UINT>> g_filtered;

DWORD CALLBACK DropTheLetterX(int code, WPARAM, LPMSG msg) {
    g_filtered.push_back({code, msg->message});
    return msg->message == WM_CHAR && msg->wParam == 'x';
}

class FilterHook : public Dialogs {
protected:
    FilterHook() : Dialogs("type xyx\nkey Escape\n") {}
};

TEST_F(FilterHook, SeesTheModalLoopsMessagesAndDiscardsWhatItTakes) {
    g_filtered.clear();
    ASSERT_EQ(SetWindowsHook(WH_MSGFILTER, DropTheLetterX), nullptr);
    EXPECT_EQ(run_prompt_template(), 77);
    EXPECT_TRUE(UnhookWindowsHook(WH_MSGFILTER, DropTheLetterX));
    EXPECT_EQ(g_field, "y");
    ASSERT_FALSE(g_filtered.empty());
    for (const auto& [code, message] : g_filtered) EXPECT_EQ(code, MSGF_DIALOGBOX);
}

// A dialog of the test's own, with mnemonics on a label and on buttons.
class Mnemonics : public Dialogs {
protected:
    explicit Mnemonics(const std::string& script) : Dialogs(script) {}
    int run() {
        std::vector<rt::DialogControl> controls{
            {{10, 10, 60, 24}, 106, WS_VISIBLE | WS_GROUP | SS_LEFT, "Static", "&Name:"},
            {{70, 10, 200, 24}, 107, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, "Edit", ""},
            {{10, 40, 80, 60}, 30, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Button", "&Apply"},
            {{90, 40, 160, 60}, IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Button", "&Quit"},
        };
        HWND dlg = rt::make_dialog(runtime().user(), instance(), WS_POPUP | WS_CAPTION | DS_MODALFRAME, "", "Test",
                                   {100, 100, 320, 180}, 0, 0, false, controls, RecordingDialog);
        if (!dlg) return -2;
        return rt::run_dialog(runtime().user(), dlg, 0);
    }
};

class MnemonicWithAlt : public Mnemonics {
protected:
    MnemonicWithAlt() : Mnemonics("key Tab\nkey Alt+a\nkey Alt+n\ntype hi\nkey Alt+q\n") {}
};

TEST_F(MnemonicWithAlt, PressesButtonsAndFocusesWhatALabelNames) {
    EXPECT_EQ(run(), 77);
    // Alt+A pressed Apply; Alt+N went to the field after its label; Alt+Q pressed Quit.
    EXPECT_EQ(g_commands, (std::vector<WORD>{30, IDCANCEL}));
    EXPECT_EQ(g_field, "hi");
}

class MnemonicAlone : public Mnemonics {
protected:
    // With a button focused, the letter alone is a mnemonic; in the field it is typed.
    MnemonicAlone() : Mnemonics("type q\nkey Tab\ntype a\ntype q\n") {}
};

TEST_F(MnemonicAlone, WorksOnlyWhereTheFocusTakesNoCharacters) {
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(g_commands, (std::vector<WORD>{30, IDCANCEL}));
    EXPECT_EQ(g_field, "q");
}

struct BoxCase {
    const char* name;
    UINT style;
    std::string script;
    int expected;
};

class MessageBoxes : public RuntimeTest, public ::testing::WithParamInterface<BoxCase> {
protected:
    MessageBoxes() : RuntimeTest(640, 480, GetParam().script) {}
};

TEST_P(MessageBoxes, ReturnTheChosenButton) {
    EXPECT_EQ(MessageBox(0, "The text of the box, long enough to be wrapped onto a second line of its own.", "Caption",
                         GetParam().style),
              GetParam().expected);
    EXPECT_EQ(runtime().user().live_counts().windows, 0u);
}

INSTANTIATE_TEST_SUITE_P(Styles, MessageBoxes,
                         ::testing::Values(BoxCase{"ok_enter", MB_OK | MB_ICONHAND, "key Enter\n", IDOK},
                                           BoxCase{"ok_escape", MB_OK, "key Escape\n", IDOK},
                                           BoxCase{"okcancel_escape", MB_OKCANCEL, "key Escape\n", IDCANCEL},
                                           BoxCase{"yesno_letter", MB_YESNO | MB_ICONQUESTION, "type n\n", IDNO},
                                           BoxCase{"second_default", MB_YESNOCANCEL | MB_DEFBUTTON2, "key Enter\n",
                                                   IDNO},
                                           BoxCase{"tab_then_space", MB_RETRYCANCEL, "key Tab\nkey Space\n", IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
