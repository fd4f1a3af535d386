// The Blank Screen saver, build/brivel-blank: a second saver module on the
// same shell. Its screen is black and still, with no timer; the shell's close
// rules and password protection hold for it as they stand, read from its own
// section of control.ini; its setup dialog stores the flag there.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include "scrnsave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using nlohmann::json;
using scenario::child;
using scenario::Image;
using scenario::Scenario;
using scenario::windows_of;

namespace {

const std::string SECTION = "[Screen Saver.Blank Screen]\n";

struct BlankScenario : Scenario {
    BlankScenario() : Scenario(BRIVEL_BLANK_PROGRAM) {}
};

bool all_black(const Image& img) {
    return img.width > 0 && std::all_of(img.pixels.begin(), img.pixels.end(), [](uint32_t p) { return p == 0; });
}

const json* titled(const json& dump, const std::string& text) {
    for (const json& w : dump["windows"])
        if (w["class"] == "#32770" && w["text"] == text) return &w;
    return nullptr;
}

}  // namespace

TEST(BlankScreen, StaysBlackAndStillWithNoTimer) {
    BlankScenario s;
    // Ten virtual minutes between the two looks; the run gets there only if
    // the program goes idle, which a saver that kept posting to itself
    // would never do.
    auto r = s.run({"/s"},
                   "wait 100\nsnapshot first.png\ndump first.json\nwait 600000\nsnapshot later.png\n"
                   "dump later.json\nkey a\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    const Image first = s.snapshot("first.png"), later = s.snapshot("later.png");
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 480);
    EXPECT_TRUE(all_black(first));
    EXPECT_EQ(later.pixels, first.pixels);
    for (const char* name : {"first.json", "later.json"}) {
        const json d = s.dump(name);
        ASSERT_TRUE(d.is_object()) << name;
        EXPECT_EQ(d["live"]["timers"], 0) << name;
        const auto savers = windows_of(d, "WindowsScreenSaverClass");
        ASSERT_EQ(savers.size(), 1u) << name;
        EXPECT_EQ(savers[0]["rect"], json::array({0, 0, 640, 480}));
        EXPECT_EQ(d["cursor"]["visible"], false);
    }
}

TEST(BlankScreen, EndsOnTheShellsInputs) {
    const struct {
        const char* script;
        int expected;
    } cases[] = {
        {"key a\n", CLOSED},          {"press left\n", CLOSED},
        {"move 324 240\n", CLOSED},   {"move 322 241\n", STILL_RUNNING},  // 3 pixels from the anchor
        {"keyup a\n", STILL_RUNNING},
    };
    for (const auto& c : cases) {
        BlankScenario s;
        EXPECT_EQ(s.run({"/s"}, std::string("wait 100\n") + c.script).exit_code, c.expected) << c.script;
    }
}

TEST(BlankScreen, AProtectedSaverAsksForThePasswordOfItsOwnSection) {
    const std::string password = "[ScreenSaver]\nPassword=" + scenario::stored_password("secret") + "\n";
    {
        // The bouncer's section protects the bouncer alone.
        BlankScenario s;
        s.write_ini("[Screen Saver.Brivel Saver]\nPWProtected=1\n\n" + password);
        EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\n").exit_code, CLOSED);
    }
    BlankScenario s;
    s.write_ini(SECTION + "PWProtected=1\n\n" + password);
    // A wrong password, its notice; a key within the second after the notice
    // opens the prompt that shows the wait; after it the right password ends
    // the saver.
    auto r = s.run({"/s"},
                   "wait 100\nkey a\ndump prompt.json\ntype wrong\nkey Enter\ndump notice.json\nkey Enter\n"
                   "wait 500\nkey b\ndump early.json\nwait 500\ntype SECRET\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;

    const json prompt = s.dump("prompt.json");
    const json* p = titled(prompt, "Blank Screen");
    ASSERT_TRUE(p) << prompt.dump(1);
    EXPECT_EQ(prompt["windows"][0]["hwnd"], (*p)["hwnd"]) << "the prompt is in front";
    EXPECT_EQ((*p)["owner"], windows_of(prompt, "WindowsScreenSaverClass").at(0)["hwnd"]);
    EXPECT_EQ(prompt["focus"], child(*p, IDC_PROMPTEDIT)["hwnd"]);

    const json notice = s.dump("notice.json");
    EXPECT_EQ(windows_of(notice, "#32770").size(), 2u) << "the notice over the prompt";
    EXPECT_NE(scenario::message_of(notice).find("Incorrect password"), std::string::npos);

    // During the wait: the prompt of its own section again, its field
    // taking nothing until the wait is over.
    const json early = s.dump("early.json");
    const json* waiting = titled(early, "Blank Screen");
    ASSERT_TRUE(waiting) << early.dump(1);
    EXPECT_EQ(windows_of(early, "#32770").size(), 1u);
    EXPECT_FALSE(child(*waiting, IDC_PROMPTEDIT)["enabled"]);
}

// The tick count wraps after 2^32 ms (49.7 days): a wait after a wrong
// password that runs across it still ends to the millisecond, and the
// prompt counts it down. The Blank Screen saver has no timer, so the clock
// can be moved on by weeks at once.
TEST(BlankScreen, TheWaitAfterAWrongPasswordHoldsAcrossTheTickCountsWrap) {
    BlankScenario s;
    s.write_ini(SECTION + "PWProtected=1\n\n[ScreenSaver]\nPassword=" + scenario::stored_password("secret") + "\n");
    // The notice closes 500 ms before the wrap; the wait of 1 s ends 500 ms
    // after it.
    auto r = s.run({"/s"}, "wait 4294966796\nkey a\ntype wrong\nkey Enter\nkey Enter\ndump closed.json\n"
                           "wait 100\nkey a\ndump before.json\nwait 899\ndump early.json\nwait 1\ndump due.json\n"
                           "type secret\nkey Enter\n");
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
    const json closed = s.dump("closed.json"), due = s.dump("due.json");
    EXPECT_EQ(closed["time_ms"].get<int64_t>(), 4294966796LL);
    // Before the wrap, and 1 ms before the end after it.
    for (const char* name : {"before.json", "early.json"}) {
        const json early = s.dump(name);
        const json* waiting = titled(early, "Blank Screen");
        ASSERT_TRUE(waiting) << name << ": a key during the wait opened no prompt";
        EXPECT_FALSE(child(*waiting, IDC_PROMPTEDIT)["enabled"]) << name << ": the field took a password in the wait";
        EXPECT_EQ(child(*waiting, IDC_PROMPTTEXT)["text"],
                  "The password was incorrect.  You can type it again in 1 second.")
            << name;
    }
    const json* ready = titled(due, "Blank Screen");
    ASSERT_TRUE(ready);
    EXPECT_TRUE(child(*ready, IDC_PROMPTEDIT)["enabled"]) << "the wait did not end across the wrap";
    EXPECT_EQ(due["time_ms"].get<int64_t>() - closed["time_ms"].get<int64_t>(), 1000);
}

TEST(BlankScreenSetup, ShowsThePasswordOptionsAndOkStoresTheFlagInItsSection) {
    BlankScenario s;
    auto r = s.run({"/c"},
                   "wait 100\ndump open.json\nkey Alt+h\ndump help.json\nkey Escape\nkey Alt+p\n"
                   "key Alt+s\ndump change.json\ntype abc\nkey Tab\ntype abc\nkey Enter\ndump back.json\n"
                   "key Enter\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;

    const json open = s.dump("open.json");
    ASSERT_EQ(windows_of(open, "#32770").size(), 1u);
    const json dlg = windows_of(open, "#32770")[0];
    EXPECT_EQ(dlg["text"], "Blank Screen Setup");
    EXPECT_EQ(child(dlg, -1)["text"], "Password Options");
    EXPECT_EQ(child(dlg, 108)["text"], "&Password Protected");
    EXPECT_EQ(child(dlg, 108)["checked"], 0);
    EXPECT_EQ(child(dlg, 109)["text"], "&Set Password...");
    EXPECT_EQ(child(dlg, 109)["enabled"], false) << "only while the box is checked";
    EXPECT_EQ(child(dlg, IDOK)["text"], "OK");
    EXPECT_EQ(child(dlg, IDOK)["default"], true);
    EXPECT_EQ(child(dlg, IDCANCEL)["text"], "Cancel");

    // Help opens the system's help on screen savers, from its first page.
    const auto helps = windows_of(s.dump("help.json"), "Help");
    ASSERT_EQ(helps.size(), 1u);
    EXPECT_EQ(helps[0]["help"]["file"], "control.hlp");
    EXPECT_EQ(helps[0]["help"]["context"], 9001);

    EXPECT_TRUE(titled(s.dump("change.json"), "Change Password")) << "Set Password runs the shell's dialog";
    const json back = s.dump("back.json");
    EXPECT_EQ(back["focus"], child(windows_of(back, "#32770").at(0), IDOK)["hwnd"]);

    const std::string ini = s.read_ini();
    EXPECT_NE(ini.find(SECTION + "PWProtected=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[ScreenSaver]\nPassword=" + scenario::stored_password("abc") + "\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("Brivel"), std::string::npos) << ini;
    // The saver reads what the dialog stored: it asks, and takes the password.
    EXPECT_EQ(s.run({"/s"}, "wait 100\nkey a\ndump d.json\ntype ABC\nkey Enter\n").exit_code, CLOSED);
    EXPECT_TRUE(titled(s.dump("d.json"), "Blank Screen")) << "no unlock prompt";
}

TEST(BlankScreenSetup, CancelStoresNothing) {
    BlankScenario s;
    auto r = s.run({"/c"}, "wait 100\nkey Alt+p\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CONFIGURED) << r.err;
    EXPECT_FALSE(s.ini_exists()) << s.read_ini();
}
