// The unlock prompt of a protected saver, driven headless as a user would:
// a key brings it up over the running animation, the right password ends
// the saver, anything else leaves it running.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include "scrnsave.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using nlohmann::json;
using scenario::message_of;
using scenario::Scenario;
using scenario::windows_of;

namespace {

// The stored text goes in as it is, so a caller passes the converted form from stored_password(),
// not the password itself. An empty argument still writes a Password= line with nothing after it.
std::string ini_with_password(const std::string& stored) {
    return "[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" + stored + "\n";
}

const json* child(const json& window, int id) {
    for (const json& c : window["children"])
        if (c["id"] == id) return &c;
    return nullptr;
}

// A key after the title brings up the prompt.
const std::string ASK = "wait 100\nkey a\n";

}  // namespace

TEST(UnlockPrompt, ComesUpCentredWithItsCaptionFocusAndCloseGreyed) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("secret")));
    // The script runs out with the saver still up, which is what STILL_RUNNING reports; had the
    // key closed the saver, the code would be CLOSED.
    auto r = s.run({"/s"}, ASK + "dump d.json\n", "800x600");
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const json d = s.dump("d.json");
    const auto prompts = windows_of(d, "#32770");
    ASSERT_EQ(prompts.size(), 1u);
    const json& p = prompts[0];
    EXPECT_EQ(p["text"], "Brivel Saver");
    EXPECT_EQ(p["visible"], true);
    EXPECT_EQ(p["sysmenu"]["close"], "grayed");
    EXPECT_EQ(d["windows"][0]["hwnd"], p["hwnd"]) << "the prompt is in front";
    const auto savers = windows_of(d, "WindowsScreenSaverClass");
    ASSERT_EQ(savers.size(), 1u);
    EXPECT_EQ(p["owner"], savers[0]["hwnd"]);
    EXPECT_EQ(savers[0]["enabled"], false) << "the owner takes no input while the prompt runs";
    // Centred by the formula: half the screen less half the prompt, each half truncated.
    const int l = p["rect"][0], t = p["rect"][1], rr = p["rect"][2], b = p["rect"][3];
    // l - rr is the width negated, so adding its half moves left from the middle. Division
    // truncates towards zero: a prompt 301 wide gives -301 / 2 = -150, and its left edge belongs
    // at 400 - 150 = 250.
    EXPECT_EQ(l, int16_t(800 / 2 + int16_t(l - rr) / 2));
    EXPECT_EQ(t, int16_t(600 / 2 + int16_t(t - b) / 2));
    const json* field = child(p, 107);
    ASSERT_TRUE(field);
    EXPECT_EQ(d["focus"], (*field)["hwnd"]);
    EXPECT_EQ((*field)["class"], "Edit");
    const json* icon = child(p, 108);
    ASSERT_TRUE(icon);
    EXPECT_EQ((*child(p, 1))["default"], true);
}

struct UnlockCase {
    const char* name;
    std::string ini;
    std::string typed;
    int expected;
};

class Unlock : public ::testing::TestWithParam<UnlockCase> {};

// The first Enter submits the field. A right password ends the saver there; after a wrong one the
// second Enter dismisses the notice, so the script runs out with the saver going on.
TEST_P(Unlock, EndsTheSaverOnlyForTheRightPassword) {
    Scenario s;
    s.write_ini(GetParam().ini);
    const std::string type = GetParam().typed.empty() ? "" : "type \"" + GetParam().typed + "\"\n";
    auto r = s.run({"/s"}, ASK + type + "key Enter\nwait 200\nkey Enter\nwait 200\n");
    EXPECT_EQ(r.exit_code, GetParam().expected) << GetParam().name << "\n" << r.err;
}

// "Secrets" begins with the right password, so a check that ignored the extra letter would fail
// here. With protection on but no password set, an empty field unlocks and a typed "x" does not.
INSTANTIATE_TEST_SUITE_P(
    Passwords, Unlock,
    ::testing::Values(
        UnlockCase{"right", ini_with_password(scenario::stored_password("Secret")), "Secret", CLOSED},
        UnlockCase{"other letter case", ini_with_password(scenario::stored_password("Secret")), "sECRET", CLOSED},
        UnlockCase{"wrong", ini_with_password(scenario::stored_password("Secret")), "Secrets", STILL_RUNNING},
        UnlockCase{"empty for no password", "[Screen Saver.Brivel Saver]\nPWProtected=1\n", "", CLOSED},
        UnlockCase{"empty for an empty password", ini_with_password(""), "", CLOSED},
        UnlockCase{"typed for no password", "[Screen Saver.Brivel Saver]\nPWProtected=1\n", "x", STILL_RUNNING},
        UnlockCase{"twenty characters", ini_with_password(scenario::stored_password("abcdefghijklmnopqrst")),
                   "abcdefghijklmnopqrst", CLOSED}),
    [](const auto& info) {
        // A test's name may hold letters, digits and underscores, so "other letter case" becomes
        // other_letter_case. Names must stay distinct after this, since googletest refuses
        // duplicates.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// Two scrambled forms that differ only in the case of letters are
// different passwords: the comparison is byte for byte.
TEST(Unlock, AScrambledFormDifferingOnlyInCaseDoesNotUnlock) {
    std::map<std::string, std::string> by_folded;
    std::string right, wrong;
    // Searches one- and two-character passwords of printable ASCII; right stays empty until a pair
    // is found, and then ends both loops. A space as b stands for no second character, so the
    // first candidates are "!" and then "!!".
    for (int a = 0x21; a < 0x7F && right.empty(); ++a)
        for (int b = 0x20; b < 0x7F && right.empty(); ++b) {
            std::string p(1, char(a));
            if (b != 0x20) p += char(b);
            const std::string c = scenario::stored_password(p);
            std::string folded = c;
            for (char& ch : folded) ch = char(tolower(static_cast<unsigned char>(ch)));
            auto [it, fresh] = by_folded.emplace(folded, p);
            // On a clash emplace keeps the earlier entry, so it->second is the first password with
            // this folded form. One whose unfolded form is the same too would rightly unlock, so
            // the pair counts only when the forms differ.
            if (!fresh && scenario::stored_password(it->second) != c) right = it->second, wrong = p;
        }
    // Without a pair the test would prove nothing, so it fails here instead of going on with empty
    // passwords.
    ASSERT_FALSE(right.empty()) << "no two passwords scramble to forms that differ only in case";
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password(right)));
    std::string escaped;
    for (char c : wrong) escaped += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    auto r = s.run({"/s"}, ASK + "type \"" + escaped + "\"\nkey Enter\nwait 100\nkey Enter\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << "'" << wrong << "' unlocked a saver set to '" << right << "'";
}

TEST(Unlock, AWrongPasswordShowsTheNoticeAndTheSaverRunsOn) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("Secret")));
    auto r = s.run({"/s"}, ASK + "type wrong\nkey Enter\ndump notice.json\nkey Enter\ndump after.json\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const json notice = s.dump("notice.json");
    const auto dialogs = windows_of(notice, "#32770");
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(notice["windows"][0]["text"], "Brivel Saver");
    EXPECT_EQ(notice["windows"][0]["owner"], notice["windows"][1]["hwnd"]) << "the notice is owned by the prompt";
    const json after = s.dump("after.json");
    // Dismissing the notice takes the prompt away too, so a further try has to start with a new
    // trigger.
    EXPECT_TRUE(windows_of(after, "#32770").empty());
    EXPECT_EQ(windows_of(after, "WindowsScreenSaverClass").size(), 1u);
    // The typed password is never shown.
    EXPECT_EQ(std::string(notice.dump()).find("wrong"), std::string::npos);
}

TEST(Unlock, ASecondTriggerOpensNoSecondPrompt) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("Secret")));
    // One Escape closes one prompt. Had the movement opened a second, the dump would still show a
    // dialog.
    auto r = s.run({"/s"}, ASK + "move 10 10\nkey Escape\ndump d.json\n");
    // Escape cancelled the one prompt; the movement that came while it was up asked nothing.
    EXPECT_EQ(r.exit_code, STILL_RUNNING);
    EXPECT_TRUE(windows_of(s.dump("d.json"), "#32770").empty());
}

TEST(Unlock, WindowSwitchingKeysAndF1AreRefusedWhileThePromptIsUp) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("Secret")));
    auto r = s.run({"/s"}, ASK + "key Alt+Tab\nkey Alt+F4\nkey Ctrl+Escape\nkey F1\ndump d.json\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING);
    const json d = s.dump("d.json");
    const auto prompts = windows_of(d, "#32770");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(d["active"], prompts[0]["hwnd"]);
    EXPECT_EQ((*child(prompts[0], 107))["text"], "") << "F1 typed nothing";
}

TEST(Unlock, SwitchToInThePromptsSystemMenuIsRefusedAsCtrlEscIs) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("Secret")));
    // The menu's letter chooses Switch To... and closes the menu, so the
    // next key reaches the prompt's field again.
    auto r = s.run({"/s"}, ASK + "key Alt+Space\nkey w\ntype x\ndump d.json\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING);
    const json d = s.dump("d.json");
    const auto prompts = windows_of(d, "#32770");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(d["active"], prompts[0]["hwnd"]);
    // One asterisk shows two things: the field masks what is typed, and the x alone reached it,
    // the w having gone to the menu.
    EXPECT_EQ((*child(prompts[0], 107))["text"], "*");
    EXPECT_EQ(windows_of(d, "#32768").size(), 0u) << "the menu is closed";
}

TEST(Unlock, TheAnimationMovesBehindThePrompt) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("Secret")));
    auto r = s.run({"/s"}, "wait 3500\nkey a\nsnapshot a.png\nwait 1000\nsnapshot b.png\ndump d.json\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING);
    const auto a = s.snapshot("a.png"), b = s.snapshot("b.png");
    ASSERT_EQ(a.width, 640);
    const json p = windows_of(s.dump("d.json"), "#32770").at(0);
    int changed_outside = 0, changed_inside = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // Right and bottom lie just outside the rectangle, so a prompt from 250 to 551 covers
            // columns 250 to 550.
            const bool inside = x >= p["rect"][0] && x < p["rect"][2] && y >= p["rect"][1] && y < p["rect"][3];
            if (a.at(x, y) != b.at(x, y)) (inside ? changed_inside : changed_outside)++;
        }
    EXPECT_GT(changed_outside, 100) << "the picture did not move behind the prompt";
    EXPECT_EQ(changed_inside, 0) << "the animation drew over the prompt";
}

TEST(Unlock, TheFlagIsReadAtEveryAttempt) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("Secret")));
    // The flag is cleared in the settings while the saver runs. The second key must then end it
    // without a prompt; a flag remembered from the first attempt would bring the prompt up again
    // and end the run as STILL_RUNNING.
    auto r = s.run({"/s"}, ASK + "key Escape\nprofile \"Screen Saver.Brivel Saver\" PWProtected 0\nkey a\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
}

TEST(Unlock, ADragOnTheCaptionMovesThePrompt) {
    Scenario s;
    s.write_ini(ini_with_password(scenario::stored_password("Secret")));
    // A first run finds where the prompt comes up, and the second drags it from there, which
    // relies on both runs placing it alike.
    ASSERT_EQ(s.run({"/s"}, ASK + "dump before.json\n").exit_code, STILL_RUNNING);
    const json before = windows_of(s.dump("before.json"), "#32770").at(0);
    const int x = int(before["rect"][0]) + 60, y = int(before["rect"][1]) + 10;  // on the caption
    auto r =
        s.run({"/s"}, ASK + "move " + std::to_string(x) + " " + std::to_string(y) + "\npress left\nmove " +
                          std::to_string(x - 50) + " " + std::to_string(y + 30) + "\nrelease left\ndump after.json\n");
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const json after = windows_of(s.dump("after.json"), "#32770").at(0);
    // Even entries are left and right, odd ones top and bottom: a prompt from 250 to 551 must end
    // up from 200 to 501. Opposite edges moving equally also shows that its size is unchanged.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(int(after["rect"][i]), int(before["rect"][i]) + (i % 2 ? 30 : -50)) << i;
}
