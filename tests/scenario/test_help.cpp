// Help as a user meets it, headless: F1 and the Help button of the
// change-password dialog open the system's help window on the password
// topic, closing the dialog closes Help, a Help that cannot start gives the
// program's message, F1 on the configure dialog gives its help box, and F1
// in the unlock prompt does nothing. In the help window the keyboard and the
// mouse follow jumps and work the Contents and Back buttons.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include "scrnsave.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using nlohmann::json;
using scenario::child;
using scenario::message_of;
using scenario::Scenario;
using scenario::windows_of;

namespace {

// Ends in a newline and holds one whole section, so a test can append another section to it, as
// the unlock prompt test does with the stored password.
const std::string PROTECTED = "[Screen Saver.Brivel Saver]\nPWProtected=1\n";
// Opens the change-password dialog (set mode) from the configure dialog.
const std::string OPEN_CHANGE = "wait 100\nkey Alt+s\n";
// Enough to close whatever is left up, and the program with it.
const std::string CLOSE_ALL = "key Escape\nkey Escape\nkey Escape\nkey Escape\n";
const std::string NO_HELP_MEMORY =
    "Not enough memory to start Help.\n\nQuit one or more applications to increase available memory, and then try "
    "again.";

// Gives the first window that matches both class and title, or null. Both are compared because
// dialogs and message boxes share the class "#32770". The pointer leads into the dump, so the dump
// must be a named value that outlives it; a temporary would leave it dangling.
const json* titled(const json& dump, const std::string& cls, const std::string& text) {
    // By reference, so that the address returned is that of the dump's own element and not of a
    // loop copy.
    for (const json& w : dump["windows"])
        if (w["class"] == cls && w["text"] == text) return &w;
    return nullptr;
}

// Turns a window's rect (left, top, right, bottom) into the "x y" that the script's click command
// takes. Halves are cut off: a rect of 100, 50, 181, 71 gives "140 60".
std::string centre_of(const json& w) {
    const json& r = w["rect"];
    return std::to_string((int(r[0]) + int(r[2])) / 2) + " " + std::to_string((int(r[1]) + int(r[3])) / 2);
}

// Where the change-password dialog's buttons are, from a run that only
// opens it: the layout is the same in every run.
struct Buttons {
    std::string ok, cancel;
};
// A script is fixed before its run starts, so a test that clicks a button needs the position
// beforehand, from this separate run. If the dialog is not found both strings are empty; callers
// assert on that first, as an empty one would leave "click left" without a position.
Buttons change_password_buttons() {
    Scenario probe;
    probe.write_ini(PROTECTED);
    probe.run({"/c"}, OPEN_CHANGE + "dump probe.json\n" + CLOSE_ALL);
    const json d = probe.dump("probe.json");
    const json* dlg = titled(d, "#32770", "Change Password");
    if (!dlg) return {};
    return {centre_of(child(*dlg, IDOK)), centre_of(child(*dlg, IDCANCEL))};
}

// One way of asking for help. The name becomes the end of the test's name; the keys are one script
// line without its newline, which the tests add themselves.
struct Asking {
    const char* name;
    const char* keys;
};

// Googletest finds this by the argument's type and prints the name in failures instead of the
// struct's raw bytes.
void PrintTo(const Asking& a, std::ostream* os) {
    *os << a.name;
}

// Serves the TEST_P below alone. The plain TESTs of the same name derive from ::testing::Test, and
// the parameterized ones run as Ways/HelpFromChangePassword, so the two kinds do not clash.
class HelpFromChangePassword : public ::testing::TestWithParam<Asking> {};

TEST_P(HelpFromChangePassword, OpensTheHelpWindowOnThePasswordTopic) {
    Scenario s;
    s.write_ini(PROTECTED);
    // The text is typed before help is asked for, so that a help key which also reached the field
    // would show there. The dump is taken while Help is up, before the closing keys.
    auto r = s.run({"/c"}, OPEN_CHANGE + "type ab\n" + GetParam().keys + "\ndump d.json\n" + CLOSE_ALL);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json d = s.dump("d.json");
    const auto helps = windows_of(d, "Help");
    ASSERT_EQ(helps.size(), 1u);
    const json& help = helps[0];
    EXPECT_EQ(help["help"]["file"], "control.hlp");
    EXPECT_EQ(help["help"]["context"], 9000);
    EXPECT_EQ(help["help"]["title"], "Screen-Saver Password");
    EXPECT_EQ(help["text"], "Screen Saver Help") << "the help file's own title";
    // Help is a top-level window without an owner, unlike the failure message, which HelpFails
    // expects to be owned by the dialog.
    EXPECT_EQ(help["owner"], 0);
    EXPECT_EQ(d["windows"][0]["hwnd"], help["hwnd"]) << "Help comes to the front";
    EXPECT_EQ(d["active"], help["hwnd"]);
    const json* change = titled(d, "#32770", "Change Password");
    ASSERT_TRUE(change) << "the dialog stays open";
    // Control 105 is the field that has the focus when the dialog opens. The two characters of
    // "ab" show as two asterisks; a different count would mean that the key changed the text.
    EXPECT_EQ(child(*change, 105)["text"], "**") << "the field got no F1";
    EXPECT_EQ(message_of(d), "");
    EXPECT_EQ(d["help_quits"], 0);
}

// The names end up in test names, so they must differ from each other and keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, HelpFromChangePassword,
                         ::testing::Values(Asking{"f1", "key F1"}, Asking{"shift_f1", "key Shift+F1"},
                                           Asking{"ctrl_f1", "key Ctrl+F1"}, Asking{"help_button", "key Alt+h"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Same steps as the parameterized test, with Alt as the modifier: Shift and Ctrl leave F1 a help
// key, Alt does not.
TEST(HelpFromChangePassword, AltF1IsNoRequestForHelp) {
    Scenario s;
    s.write_ini(PROTECTED);
    auto r = s.run({"/c"}, OPEN_CHANGE + "type ab\nkey Alt+F1\ndump d.json\n" + CLOSE_ALL);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json d = s.dump("d.json");
    EXPECT_TRUE(windows_of(d, "Help").empty());
    const json* change = titled(d, "#32770", "Change Password");
    ASSERT_TRUE(change);
    EXPECT_EQ(d["active"], (*change)["hwnd"]);
    EXPECT_EQ(child(*change, 105)["text"], "**");
}

TEST(HelpFromChangePassword, TheHelpWindowWorksWhileTheDialogWaits) {
    Scenario s;
    s.write_ini(PROTECTED);
    // Both snapshots are taken with Help up and differ by one Page Down, so they can be compared
    // pixel by pixel. Escape comes after them, as it takes the window away.
    auto r = s.run({"/c"}, OPEN_CHANGE +
                               "key F1\ndump up.json\nsnapshot top.png\nkey PageDown\nsnapshot down.png\n"
                               "key Escape\ndump closed.json\n" +
                               CLOSE_ALL);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json up = s.dump("up.json");
    const json help = windows_of(up, "Help").at(0);
    const scenario::Image top = s.snapshot("top.png"), down = s.snapshot("down.png");
    ASSERT_EQ(top.width, 640);
    ASSERT_EQ(down.width, 640);
    const int left = help["rect"][0], right = help["rect"][2], bottom = help["rect"][3];
    // A row 10 pixels below the window's top edge, taken as lying within the caption bar.
    const int caption_y = int(help["rect"][1]) + 10;

    // A white page in a frame with a caption bar, beside the dialog.
    int white = 0, area = 0, changed = 0;
    // The sampled area starts 40 pixels below the window's top and stays clear of the other edges,
    // to keep the caption and frame out of the counts.
    for (int y = caption_y + 30; y < bottom - 10; ++y)
        for (int x = left + 10; x < right - 30; ++x) {
            ++area;
            white += top.at(x, y) == 0xFFFFFF;
            changed += top.at(x, y) != down.at(x, y);
        }
    // Multiplied before dividing, since 3 / 4 alone is 0 in integers. An area of 100000 needs more
    // than 75000 white pixels, which leaves room for text; an empty area fails, as 0 is not
    // greater than 0.
    EXPECT_GT(white, area * 3 / 4);
    EXPECT_NE(top.at(left + 25, caption_y), 0xFFFFFF) << "the caption bar";
    EXPECT_GT(changed, 500) << "Page Down scrolled the page";
    // ASSERT ends the test at the first differing pixel, where EXPECT would report each one along
    // the row.
    for (int x = left; x < right; ++x) ASSERT_EQ(top.at(x, caption_y), down.at(x, caption_y)) << "the caption stays";
    const json* dlg = titled(up, "#32770", "Change Password");
    ASSERT_TRUE(dlg);
    // The dialog's right edge may touch Help's left edge but not pass it.
    EXPECT_LE(int((*dlg)["rect"][2]), left) << "Help leaves the dialog in sight";

    // Escape closed Help alone; the dialog is active again, its focus kept.
    const json closed = s.dump("closed.json");
    EXPECT_TRUE(windows_of(closed, "Help").empty());
    const json* change = titled(closed, "#32770", "Change Password");
    ASSERT_TRUE(change);
    EXPECT_EQ(closed["active"], (*change)["hwnd"]);
    EXPECT_EQ(closed["focus"], child(*change, 105)["hwnd"]);
}

TEST(HelpFromChangePassword, ClosingTheDialogQuitsHelpAlsoAfterAnEarlierOpening) {
    const Buttons at = change_password_buttons();
    ASSERT_FALSE(at.cancel.empty());
    Scenario s;
    s.write_ini(PROTECTED);
    // Alt+s after the click works on the configure dialog again, so the second opening also
    // depends on Cancel having closed the first. Escape then ends that second dialog with no Help
    // on screen.
    auto r =
        s.run({"/c"}, OPEN_CHANGE + "key F1\ndump open.json\nclick left " + at.cancel +
                          "\ndump closed.json\nkey Alt+s\ndump again.json\nkey Escape\ndump second.json\n" + CLOSE_ALL);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json open = s.dump("open.json");
    EXPECT_EQ(windows_of(open, "Help").size(), 1u);
    EXPECT_EQ(open["help_quits"], 0);

    // Cancel, clicked while Help was up, closed both.
    const json closed = s.dump("closed.json");
    EXPECT_TRUE(windows_of(closed, "Help").empty());
    EXPECT_FALSE(titled(closed, "#32770", "Change Password"));
    EXPECT_EQ(closed["help_quits"], 1);
    const json* configure = titled(closed, "#32770", "Brivel Saver");
    ASSERT_TRUE(configure);
    // The focus is back on the configure dialog's OK button, not on the control that Alt+s
    // reached.
    EXPECT_EQ(closed["focus"], child(*configure, IDOK)["hwnd"]);

    // The next opening asks for no help, yet its end quits Help again.
    const json again = s.dump("again.json");
    EXPECT_TRUE(titled(again, "#32770", "Change Password"));
    // The count runs on through the whole run: 1 after Cancel, 2 after Escape, although F1 was
    // pressed in the first dialog alone. HelpFails expects 0 where Help could not start.
    EXPECT_EQ(s.dump("second.json")["help_quits"], 2);
}

TEST(HelpFromChangePassword, OkAfterHelpStoresThePasswordAndQuitsHelp) {
    const Buttons at = change_password_buttons();
    ASSERT_FALSE(at.ok.empty());
    Scenario s;
    s.write_ini(PROTECTED);
    // The two entries differ in case, and OK must still accept them as the same password. OK is
    // clicked with the mouse because Help is in front and has the keyboard after F1.
    auto r = s.run({"/c"}, OPEN_CHANGE + "type pass\nkey Tab\ntype PASS\nkey F1\nclick left " + at.ok +
                               "\ndump closed.json\n" + CLOSE_ALL);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json closed = s.dump("closed.json");
    EXPECT_TRUE(windows_of(closed, "Help").empty());
    EXPECT_EQ(closed["help_quits"], 1);
    // ConvertString works in place, so the expected value is built in a buffer of the full
    // password size.
    char stored[PASSWORDBUF] = "pass";
    ConvertString(stored);
    // The newline at the end of the search text makes the stored value match to its end, not just
    // in its first characters.
    EXPECT_NE(s.read_ini().find(std::string("Password=") + stored + "\n"), std::string::npos) << s.read_ini();
}

// The help window's bar and page, as the dump shows them.
struct HelpShown {
    int context = -1;
    bool back = false, contents = false;  // the buttons enabled
    bool focused = false;                 // the keyboard with the page
};
// Without exactly one Help window the defaults come back. Their context of -1 matches no topic the
// tests expect, so a missing or doubled window fails the comparison instead of crashing.
HelpShown help_shown(const json& d) {
    const auto helps = windows_of(d, "Help");
    if (helps.size() != 1) return {};
    const json& h = helps[0];
    // Filled by position: control 2 is Back and control 1 is Contents, the reverse of their
    // numbers. The page counts as focused when the focus is on the Help window itself and not on
    // one of its buttons.
    return {h["help"]["context"], child(h, 2)["enabled"], child(h, 1)["enabled"], d["focus"] == h["hwnd"]};
}

TEST(HelpNavigates, TheKeysFollowJumpsAndWorkContentsAndBack) {
    Scenario s;
    s.write_ini(PROTECTED);
    // The topics left behind act as a stack: F1 starts at 9000 with none, Alt+c leaves 9000, the
    // last jump adds 9001, and Alt+b takes 9001 off again. The first jump then adds 9001 once
    // more, so two Alt+b go through 9001 to 9000 and leave the stack empty. If going back were
    // itself recorded, Back would still be enabled at the end.
    auto r = s.run({"/c"}, OPEN_CHANGE +
                               "key F1\ndump start.json\nkey Alt+c\ndump contents.json\nkey Shift+Tab\nkey Enter\n"
                               "dump last.json\nkey Alt+b\ndump back.json\nkey Tab\nkey Enter\ndump first.json\n"
                               "key Alt+b\nkey Alt+b\ndump start_again.json\n" +
                               CLOSE_ALL);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json start = s.dump("start.json");
    EXPECT_EQ(windows_of(start, "Help").at(0)["text"], "Screen Saver Help");
    const struct {
        const char* dump;
        int context;
        bool back;
    } steps[] = {
        {"start.json", 9000, false},        // as the dialog asked, nothing to go back to
        {"contents.json", 9001, true},      // Alt+C
        {"last.json", 9002, true},          // Shift+Tab: round to the last jump
        {"back.json", 9001, true},          // Alt+B
        {"first.json", 9000, true},         // Tab: the first jump
        {"start_again.json", 9000, false},  // Alt+B twice: where it started
    };
    for (const auto& step : steps) {
        const HelpShown h = help_shown(s.dump(step.dump));
        EXPECT_EQ(h.context, step.context) << step.dump;
        EXPECT_EQ(h.back, step.back) << step.dump;
        // Contents stays enabled on the contents topic too.
        EXPECT_TRUE(h.contents) << step.dump;
        EXPECT_TRUE(h.focused) << step.dump;
    }
}

TEST(HelpNavigates, TheMouseFollowsAJumpAndClicksBack) {
    // This first run stops at the contents to find where to click; the second run repeats the same
    // steps and relies on the same layout.
    Scenario probe;
    probe.write_ini(PROTECTED);
    probe.run({"/c"}, OPEN_CHANGE + "key F1\nkey Alt+c\ndump d.json\nsnapshot contents.png\n" + CLOSE_ALL);
    const json help = windows_of(probe.dump("d.json"), "Help").at(0);
    const scenario::Image page = probe.snapshot("contents.png");
    // The first jump on the contents: the first green there.
    std::string jump;
    // Scans row by row from the top, and finding a pixel ends both loops. The click is set
    // slightly right of and below it, to land inside the jump rather than on its edge: a first
    // green at 200, 120 gives "201 122".
    for (int y = help["rect"][1]; y < int(help["rect"][3]) && jump.empty(); ++y)
        for (int x = help["rect"][0]; x < int(help["rect"][2]) && jump.empty(); ++x)
            if (page.at(x, y) == 0x008000) jump = std::to_string(x + 1) + " " + std::to_string(y + 2);
    ASSERT_FALSE(jump.empty()) << "no green jump on the contents";

    Scenario s;
    s.write_ini(PROTECTED);
    auto r = s.run({"/c"}, OPEN_CHANGE + "key F1\nkey Alt+c\nclick left " + jump + "\ndump jumped.json\nclick left " +
                               centre_of(child(help, 2)) + "\ndump back.json\nclick left " + centre_of(child(help, 1)) +
                               "\ndump contents.json\n" + CLOSE_ALL);
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    // The first jump on the contents leads to 9000, the same topic that Tab and Enter reach in the
    // keyboard test.
    EXPECT_EQ(help_shown(s.dump("jumped.json")).context, 9000);
    const HelpShown back = help_shown(s.dump("back.json"));
    EXPECT_EQ(back.context, 9001);
    EXPECT_TRUE(back.focused) << "the button gave the keyboard back to the page";
    EXPECT_EQ(help_shown(s.dump("contents.json")).context, 9001) << "Contents on the contents stays";
}

class HelpFails : public ::testing::TestWithParam<Asking> {};

TEST_P(HelpFails, ShowsTheProgramsMessageAndNoQuitFollows) {
    Scenario s;
    s.write_ini(PROTECTED);
    // Enter dismisses the message and the next Escape closes the change-password dialog, so the
    // three dumps show the message up, the message gone and the dialog gone. The environment
    // variable is what makes Help fail to start.
    auto r = s.run({"/c"},
                   OPEN_CHANGE + GetParam().keys +
                       "\ndump box.json\nkey Enter\ndump after.json\nkey Escape\n"
                       "dump closed.json\n" +
                       CLOSE_ALL,
                   "640x480", {{"BRIVEL_HELP_FAILS", "1"}});
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json box = s.dump("box.json");
    EXPECT_TRUE(windows_of(box, "Help").empty());
    // The configure dialog has this same title, so the title alone would not prove that a message
    // is in front; the text and the owner checked below do.
    EXPECT_EQ(box["windows"][0]["text"], "Brivel Saver");
    EXPECT_EQ(message_of(box), NO_HELP_MEMORY);
    const json* change = titled(box, "#32770", "Change Password");
    ASSERT_TRUE(change);
    EXPECT_EQ(box["windows"][0]["owner"], (*change)["hwnd"]);

    const json after = s.dump("after.json");
    EXPECT_EQ(message_of(after), "");
    EXPECT_TRUE(titled(after, "#32770", "Change Password")) << "the dialog stays open";
    const json closed = s.dump("closed.json");
    EXPECT_FALSE(titled(closed, "#32770", "Change Password"));
    // Closing the dialog asks nothing of a Help that never started, unlike the 1 expected after a
    // Help that opened.
    EXPECT_EQ(closed["help_quits"], 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, HelpFails, ::testing::Values(Asking{"f1", "key F1"}, Asking{"help_button", "key Alt+h"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HelpElsewhere, F1OnTheConfigureDialogShowsItsHelpBox) {
    Scenario s;
    // One Escape is enough here, since Enter has already closed the box and just the configure
    // dialog is left.
    auto r = s.run({"/c"}, "wait 100\nkey F1\ndump box.json\nkey Enter\ndump after.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    const json box = s.dump("box.json");
    EXPECT_TRUE(windows_of(box, "Help").empty());
    EXPECT_EQ(box["windows"][0]["text"], "Brivel Saver");
    EXPECT_EQ(message_of(box), "Insert your call to WinHelp() here.");
    const auto buttons = box["windows"][0]["children"];
    int push_buttons = 0;
    // Each comparison adds 0 or 1, so this counts the box's button controls; a total of 1 rules
    // out a Cancel or Help button beside OK.
    for (const json& c : buttons) push_buttons += c["class"] == "Button";
    EXPECT_EQ(push_buttons, 1) << "OK only";
    const json after = s.dump("after.json");
    EXPECT_EQ(message_of(after), "");
    // The box would be of this class as well, so a count of one shows both that it has gone and
    // that the dialog remains.
    EXPECT_EQ(windows_of(after, "#32770").size(), 1u) << "the configure dialog stays open";
}

TEST(HelpElsewhere, F1InTheUnlockPromptDoesNothing) {
    Scenario s;
    char stored[PASSWORDBUF] = "secret";
    ConvertString(stored);
    // The password is written as ConvertString leaves it, the form in which the ini keeps it, and
    // in a section of its own apart from the protection switch.
    s.write_ini(PROTECTED + "\n[ScreenSaver]\nPassword=" + stored + "\n");
    // No closing keys follow, so the saver is still up when the script ends and the run gives
    // STILL_RUNNING, where the configure runs end with CONFIGURED.
    auto r = s.run({"/s"}, "wait 100\nkey a\nkey F1\ndump d.json\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const json d = s.dump("d.json");
    EXPECT_TRUE(windows_of(d, "Help").empty());
    const auto dialogs = windows_of(d, "#32770");
    ASSERT_EQ(dialogs.size(), 1u) << "the prompt, and no message box";
    EXPECT_EQ(d["active"], dialogs[0]["hwnd"]);
    EXPECT_EQ(d["help_quits"], 0);
}

}  // namespace
