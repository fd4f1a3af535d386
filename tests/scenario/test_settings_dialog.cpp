// The desktop's screen-saver settings dialog, `brivel-desktop settings DIR`,
// run headless on a folder of the two savers of the build (links to
// build/brivel and build/brivel-blank) with a Windows directory of its own.
// It is judged by its dumps and snapshots and by the platform's files it
// leaves in the Windows directory: win.ini and system.ini.
//
// Test and Setup start the saver as a program of its own, which runs
// headless too, on the dialog's environment: its script is the dialog's
// (standard input, here), of which it gets nothing, since a started saver's
// standard input is /dev/null. So it runs until it is idle and ends with the
// headless display's code 3, saying so on stderr, and the dialog, which
// collects it from a timer, says that it ended with that code. The first
// line, the started program's own, shows that a saver program ran; the
// second, the dialog's, which file it started with which switch, and that
// the dialog saw it end. No hook of the program's is needed for either.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/miniature.h"
#include "support/scenario.h"

#include "desktop/watch_settings.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using scenario::child;
using scenario::Image;
using scenario::message_of;
using scenario::Scenario;
using scenario::windows_of;

namespace fs = std::filesystem;

namespace {

constexpr const char* CAPTION = "Screen Saver Settings";
const std::string SCRIPT_ENDED = "brivel: script ended while the program is still running";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct SettingsDialog : Scenario {
    SettingsDialog() : Scenario(BRIVEL_DESKTOP) {
        fs::create_directories(savers());
        fs::create_symlink(BRIVEL_PROGRAM, savers() / "brivel");
        fs::create_symlink(BRIVEL_BLANK_PROGRAM, savers() / "brivel-blank");
    }
    fs::path savers() const { return dir() / "savers"; }
    std::string saver(const char* file) const { return (savers() / file).string(); }

    void write(const char* name, const std::string& text) const {
        std::ofstream(windir() / name, std::ios::binary) << text;
    }
    // The file's bytes; none when it is not there.
    std::optional<std::string> read(const char* name) const {
        if (!fs::exists(windir() / name)) return std::nullopt;
        std::ifstream in(windir() / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A stored choice of `file` with a delay of `seconds`.
    void store(const std::string& file, const std::string& seconds) const {
        write("win.ini", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=" + seconds + "\n");
        write("system.ini", "[boot]\nSCRNSAVE.EXE=" + file + "\n");
    }

    scenario::Result open(const std::string& script, const std::map<std::string, std::string>& env = {}) const {
        return run({"settings", savers().string()}, script, "640x480", env);
    }
    std::string err() const {
        std::ifstream in(dir() / "stderr.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The settings dialog of a dump (its message boxes bear its caption too),
// or null.
json dialog_of(const json& dump) {
    for (const json& w : windows_of(dump, "#32770"))
        if (w["text"] == CAPTION && child(w, IDC_NAME).is_object()) return w;
    return json();
}

// A control's middle on the screen; `dy` moves it from there.
std::pair<int, int> middle(const json& control, int dy = 0) {
    const json& r = control["rect"];
    return {(r[0].get<int>() + r[2].get<int>()) / 2, (r[1].get<int>() + r[3].get<int>()) / 2 + dy};
}

std::string at(const std::pair<int, int>& p) {
    return std::to_string(p.first) + " " + std::to_string(p.second);
}

}  // namespace

// ---- What the dialog shows ----

TEST(SettingsDialog, ListsNoneThenTheSaversByName) {
    SettingsDialog s;
    auto r = s.open(
        "wait 100\ndump open.json\nkey Down\ndump 1.json\nkey Down\ndump 2.json\nkey Down\ndump 3.json\n"
        "key Escape\n");
    EXPECT_EQ(r.exit_code, CANCELLED) << r.err;

    const json open = s.dump("open.json");
    const json dlg = dialog_of(open);
    ASSERT_TRUE(dlg.is_object()) << open.dump(1);
    EXPECT_EQ(child(dlg, IDC_SAVERGROUP)["text"], "Screen Saver");
    EXPECT_EQ(child(dlg, IDC_NAMELABEL)["text"], "&Name:");
    EXPECT_EQ(child(dlg, IDC_DELAYLABEL)["text"], "&Delay:");
    EXPECT_EQ(child(dlg, IDC_MINUTES)["text"], "Minutes");
    EXPECT_EQ(child(dlg, IDC_TEST)["text"], "&Test");
    EXPECT_EQ(child(dlg, IDC_SETUP)["text"], "Set&up...");
    EXPECT_EQ(child(dlg, IDOK)["default"], true);
    EXPECT_EQ(child(dlg, IDCANCEL)["text"], "Cancel");
    EXPECT_EQ(child(dlg, IDC_DELAYARROW)["class"], "cpArrow");
    const json& name = child(dlg, IDC_NAME);
    EXPECT_EQ(name["class"], "ComboBox");
    const unsigned style = name["style"];
    EXPECT_EQ(style & 0x3u, unsigned(CBS_DROPDOWNLIST));
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_EQ(open["focus"], name["hwnd"]) << "the list has the focus first";

    // Nothing stored: "(None)", which neither tests nor sets up, and two minutes.
    EXPECT_EQ(name["text"], "(None)");
    EXPECT_EQ(child(dlg, IDC_TEST)["enabled"], false);
    EXPECT_EQ(child(dlg, IDC_SETUP)["enabled"], false);
    EXPECT_EQ(child(dlg, IDC_DELAY)["text"], "2");

    // Down goes through the list, which ends with the second saver.
    const char* expected[] = {"Blank Screen", "Brivel Saver", "Brivel Saver"};
    for (int i = 1; i <= 3; ++i) {
        const json d = dialog_of(s.dump(std::to_string(i) + ".json"));
        EXPECT_EQ(child(d, IDC_NAME)["text"], expected[i - 1]) << i;
        EXPECT_EQ(child(d, IDC_NAME)["selection"], std::min(i, 2)) << i;
        EXPECT_EQ(child(d, IDC_TEST)["enabled"], true) << i;
        EXPECT_EQ(child(d, IDC_SETUP)["enabled"], true) << i;
    }
    EXPECT_FALSE(s.read("win.ini")) << "Cancel stores nothing";
    EXPECT_FALSE(s.read("system.ini"));
}

TEST(SettingsDialog, OpensOnWhatTheWindowsDirectoryHolds) {
    SettingsDialog s;
    const std::string brivel = s.saver("brivel"), blank = s.saver("brivel-blank");
    // The build's file itself, of which the folder's entry is a link, and a
    // bare name, which lies in the Windows directory, as the watcher reads it.
    // Numbers are read as the watcher reads them: their leading digits, all
    // of them; a delay the watcher does not count (so that idleness starts
    // no saver) shows as the default.
    fs::create_symlink(BRIVEL_PROGRAM, s.windir() / "brivel");
    const struct {
        std::string win, system, name, delay;
    } cases[] = {
        {"[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=600\n", "[boot]\nSCRNSAVE.EXE=" + blank + "\n",
         "Blank Screen", "10"},
        {"[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=61\n", "[boot]\nSCRNSAVE.EXE=" BRIVEL_PROGRAM "\n",
         "Brivel Saver", "2"},
        {"[windows]\nScreenSaveActive=1\n", "[boot]\nSCRNSAVE.EXE=brivel\n", "Brivel Saver", "2"},
        {"[windows]\nScreenSaveActive=0\nScreenSaveTimeOut=5941\n", "[boot]\nSCRNSAVE.EXE=" + brivel + "\n", "(None)",
         "99"},
        {"[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=0\n", "[boot]\nSCRNSAVE.EXE=/nowhere/brivel\n", "(None)",
         "2"},
        {"[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=ten\n", "[boot]\nSCRNSAVE.EXE=" + blank + "\n",
         "Blank Screen", "2"},
        {"[windows]\nScreenSaveActive=2abc\nScreenSaveTimeOut=-300\n", "[boot]\nSCRNSAVE.EXE=" + blank + "\n",
         "Blank Screen", "2"},
        {"[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=5abc\n", "[boot]\nSCRNSAVE.EXE=" + blank + "\n",
         "Blank Screen", "1"},
        {"[windows]\nScreenSaveActive=0000000000000000001\nScreenSaveTimeOut=0000000000000000600\n",
         "[boot]\nSCRNSAVE.EXE=" + blank + "\n", "Blank Screen", "10"},
        {"[windows]\nScreenSaveTimeOut=120000\n", "[boot]\nSCRNSAVE.EXE=" + blank + "\n", "(None)", "99"},
    };
    for (const auto& c : cases) {
        s.write("win.ini", c.win);
        s.write("system.ini", c.system);
        auto r = s.open("wait 100\ndump d.json\nkey Escape\n");
        EXPECT_EQ(r.exit_code, CANCELLED) << r.err;
        const json d = dialog_of(s.dump("d.json"));
        EXPECT_EQ(child(d, IDC_NAME)["text"], c.name) << c.win << c.system;
        EXPECT_EQ(child(d, IDC_DELAY)["text"], c.delay) << c.win;
        EXPECT_EQ(child(d, IDC_TEST)["enabled"], c.name != "(None)") << c.win << c.system;
        EXPECT_EQ(s.read("win.ini"), c.win) << "Cancel leaves the files as they were";
        EXPECT_EQ(s.read("system.ini"), c.system);
    }
}

// A settings file that cannot be read counts as empty, and is said once, as
// the program's own profile calls say it, under the program's name.
TEST(SettingsDialog, OpensOnNothingStoredWhenAFileCannotBeRead) {
    SettingsDialog s;
    fs::create_directory(s.windir() / "win.ini");
    s.write("system.ini", "[boot]\nSCRNSAVE.EXE=" + s.saver("brivel") + "\n");
    auto r = s.open("wait 100\ndump d.json\nkey Escape\n");
    EXPECT_EQ(r.exit_code, CANCELLED) << r.err;
    const json d = dialog_of(s.dump("d.json"));
    EXPECT_EQ(child(d, IDC_NAME)["text"], "(None)");
    EXPECT_EQ(child(d, IDC_DELAY)["text"], "2");
    EXPECT_EQ(lines_of(s.err()), (std::vector<std::string>{"brivel-desktop: cannot read " + (s.windir() / "win.ini").string() +
                                                           ": Is a directory; its settings count as unset"}));
}

TEST(SettingsDialog, KeysReachEveryControlInTheirOrder) {
    SettingsDialog s;
    s.store(s.saver("brivel"), "120");
    std::string script = "wait 100\n";
    for (int i = 0; i < 6; ++i) script += "dump tab" + std::to_string(i) + ".json\nkey Tab\n";
    script += "dump back.json\nkey Alt+d\ndump d.json\nkey Alt+n\ndump n.json\nkey Escape\n";
    auto r = s.open(script);
    EXPECT_EQ(r.exit_code, CANCELLED) << r.err;
    const json dlg = dialog_of(s.dump("tab0.json"));
    const int order[] = {IDC_NAME, IDC_TEST, IDC_SETUP, IDC_DELAY, IDOK, IDCANCEL};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.dump("tab" + std::to_string(i) + ".json")["focus"], child(dlg, order[i])["hwnd"]) << i;
    EXPECT_EQ(s.dump("back.json")["focus"], child(dlg, IDC_NAME)["hwnd"]);
    EXPECT_EQ(s.dump("d.json")["focus"], child(dlg, IDC_DELAY)["hwnd"]);
    EXPECT_EQ(s.dump("n.json")["focus"], child(dlg, IDC_NAME)["hwnd"]);
}

// ---- OK and Cancel ----

TEST(SettingsDialog, OkStoresTheChoiceWhereTheWatcherReadsIt) {
    SettingsDialog s;
    // Chosen and typed with the keys; Enter is OK.
    auto r = s.open("wait 100\nkey Alt+n\nkey Down\nkey Down\nkey Alt+d\ntype 5\nkey Enter\n");
    EXPECT_EQ(r.exit_code, STORED) << r.err;
    EXPECT_EQ(s.read("win.ini"), "[windows]\nScreenSaveTimeOut=300\nScreenSaveActive=1\n");
    EXPECT_EQ(s.read("system.ini"), "[boot]\nSCRNSAVE.EXE=" + s.saver("brivel") + "\n");
    EXPECT_EQ(r.err, "");
    std::vector<std::string> problems;
    const auto watched = rt::desktop::read_watch_settings(s.windir(), problems);
    EXPECT_TRUE(watched.enabled());
    EXPECT_EQ(watched.delay_seconds, 300u);
    EXPECT_EQ(watched.saver, s.savers() / "brivel");
    EXPECT_TRUE(problems.empty());

    // The dialog opens on it again.
    r = s.open("wait 100\ndump again.json\nkey Escape\n");
    const json again = dialog_of(s.dump("again.json"));
    EXPECT_EQ(child(again, IDC_NAME)["text"], "Brivel Saver");
    EXPECT_EQ(child(again, IDC_DELAY)["text"], "5");

    // "(None)" turns the saver off and leaves its file; every other line
    // stays as it was, and the delay is stored in whole minutes.
    const std::string win =
        "; the user's\n[windows]\nBeep=yes\nScreenSaveActive=1\nScreenSaveTimeOut=590\n\n"
        "[Desktop]\nWallpaper=(None)\n";
    const std::string system = "[boot]\nshell=progman.exe\nSCRNSAVE.EXE=" + s.saver("brivel-blank") + "\n";
    s.write("win.ini", win);
    s.write("system.ini", system);
    r = s.open("wait 100\nkey Up\ndump none.json\nkey Enter\n");
    EXPECT_EQ(r.exit_code, STORED) << r.err;
    EXPECT_EQ(child(dialog_of(s.dump("none.json")), IDC_NAME)["text"], "(None)");
    EXPECT_EQ(s.read("win.ini"),
              "; the user's\n[windows]\nBeep=yes\nScreenSaveActive=0\nScreenSaveTimeOut=600\n\n"
              "[Desktop]\nWallpaper=(None)\n");
    EXPECT_EQ(s.read("system.ini"), system);
    EXPECT_FALSE(rt::desktop::read_watch_settings(s.windir(), problems).enabled()) << "no saver starts";
}

TEST(SettingsDialog, CancelStoresNothing) {
    json open;
    {
        SettingsDialog s;
        s.open("wait 100\ndump open.json\nkey Escape\n");
        open = dialog_of(s.dump("open.json"));
        ASSERT_TRUE(open.is_object());
    }
    const std::string ways[] = {"key Escape\n", "key Alt+F4\n",
                                "click left " + at(middle(child(open, IDCANCEL))) + "\n"};
    for (const std::string& way : ways) {
        for (bool stored : {false, true}) {
            SettingsDialog s;
            if (stored) s.store(s.saver("brivel-blank"), "600");
            // A choice, a typed delay and a step of the arrow, all dropped.
            auto r = s.open("wait 100\nkey Alt+n\nkey Down\nkey Alt+d\ntype 7\nclick left " +
                            at(middle(child(open, IDC_DELAYARROW), -3)) + "\ndump changed.json\n" + way);
            EXPECT_EQ(r.exit_code, CANCELLED) << way << r.err;
            const json changed = dialog_of(s.dump("changed.json"));
            EXPECT_EQ(child(changed, IDC_DELAY)["text"], "8") << way;
            EXPECT_EQ(child(changed, IDC_NAME)["text"], stored ? "Brivel Saver" : "Blank Screen") << way;
            if (stored) {
                EXPECT_EQ(s.read("win.ini"), "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=600\n") << way;
                EXPECT_EQ(s.read("system.ini"), "[boot]\nSCRNSAVE.EXE=" + s.saver("brivel-blank") + "\n") << way;
            } else {
                EXPECT_FALSE(s.read("win.ini")) << way;
                EXPECT_FALSE(s.read("system.ini")) << way;
            }
        }
    }
}

// ---- The delay ----

TEST(SettingsDialog, TheArrowStepsTheDelayByOneWithinItsLimits) {
    SettingsDialog s;
    s.store(s.saver("brivel"), std::to_string(97 * 60));
    s.open("wait 100\ndump open.json\nkey Escape\n");
    const json arrow = child(dialog_of(s.dump("open.json")), IDC_DELAYARROW);
    const std::string up = at(middle(arrow, -3)), down = at(middle(arrow, 3));
    const std::vector<std::string> lines = {
        "wait 100",
        // Two clicks up reach the upper limit, the third stays there.
        "click left " + up, "dump 98.json", "click left " + up, "click left " + up, "dump top.json",
        // Held on the lower half: one step at once, one 200 ms later and one
        // every 50 ms after that; nothing once released.
        "move " + down, "press left", "wait 1000", "release left", "dump held.json", "wait 1000", "dump after.json",
        // Held from 3 down to the lower limit, which holds.
        "key Alt+d", "type 3", "move " + down, "press left", "wait 1000", "release left", "dump bottom.json",
        // The right button steps by one too; with Shift a click of either
        // button jumps to the limit of its half.
        "click right " + up, "dump right.json", "keydown Shift", "click left " + up, "dump jump.json",
        "click right " + down, "keyup Shift", "dump down.json",
        // A typed value out of range steps to the limit.
        "key Alt+d", "type 250", "click left " + up, "dump typed.json", "key Escape"};
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    auto r = s.open(script);
    EXPECT_EQ(r.exit_code, CANCELLED) << r.err;
    const struct {
        const char* dump;
        const char* delay;
    } expected[] = {{"98.json", "98"},    {"top.json", "99"},   {"held.json", "81"},
                    {"after.json", "81"}, {"bottom.json", "1"}, {"right.json", "2"},
                    {"jump.json", "99"},  {"down.json", "1"},   {"typed.json", "99"}};
    for (const auto& e : expected) EXPECT_EQ(child(dialog_of(s.dump(e.dump)), IDC_DELAY)["text"], e.delay) << e.dump;
    EXPECT_EQ(s.dump("after.json")["live"]["timers"], s.dump("top.json")["live"]["timers"])
        << "the press's repeats ended; the dialog's own timers run on";
}

TEST(SettingsDialog, ATypedDelayIsPutRightOnOk) {
    const struct {
        const char* typed;
        const char* seconds;
    } cases[] = {{"7", "420"}, {"0", "60"}, {"250", "5940"}, {"abc", "60"}, {"", "60"}, {" 9 ", "540"}};
    for (const auto& c : cases) {
        SettingsDialog s;
        auto r = s.open(std::string("wait 100\nkey Alt+d\nkey Delete\ntype \"") + c.typed + "\"\nkey Enter\n");
        EXPECT_EQ(r.exit_code, STORED) << c.typed << r.err;
        EXPECT_EQ(s.read("win.ini"),
                  std::string("[windows]\nScreenSaveActive=0\nScreenSaveTimeOut=") + c.seconds + "\n")
            << c.typed;
    }
}

// A write that fails is said, with where and why, and the dialog stays
// open, showing the delay put right; Cancel then leaves.
TEST(SettingsDialog, AFailedWriteIsSaidAndTheDialogStays) {
    const struct {
        const char* name;
        std::function<std::pair<fs::path, std::string>(const SettingsDialog&)> make;  // windir, why
    } cases[] = {
        {"windir_is_a_file",
         [](const SettingsDialog& s) {
             const fs::path file = s.dir() / "file";
             std::ofstream(file) << "x";
             return std::pair{file, file.string() + ": Not a directory"};
         }},
        {"win_ini_is_a_folder",
         [](const SettingsDialog& s) {
             fs::create_directories(s.windir() / "win.ini");
             return std::pair{s.windir(), (s.windir() / "win.ini").string() + ": Is a directory"};
         }},
    };
    for (const auto& c : cases) {
        SettingsDialog s;
        const auto [windir, why] = c.make(s);
        auto r = s.open(
            "wait 100\nkey Alt+n\nkey Down\nkey Alt+d\ntype 250\nkey Enter\ndump refused.json\nsnapshot refused.png\n"
            "key Enter\ndump kept.json\nkey Escape\n",
            {{"BRIVEL_WINDIR", windir.string()}});
        EXPECT_EQ(r.exit_code, CANCELLED) << c.name << r.err;
        const json refused = s.dump("refused.json");
        ASSERT_EQ(refused["windows"].size(), 2u) << c.name;
        const json& box = refused["windows"][0];
        EXPECT_EQ(box["text"], CAPTION) << c.name;
        EXPECT_EQ(box["owner"], dialog_of(refused)["hwnd"]) << c.name;
        EXPECT_EQ(message_of(refused), "The settings could not be saved in " + why +
                                           ".\n\nCorrect this, and then try again, or choose Cancel.")
            << c.name;
        // The stop sign: red in the box's icon.
        const Image shot = s.snapshot("refused.png");
        int red = 0;
        for (const json& ctl : box["children"]) {
            if (ctl["class"] != "Static" || (ctl["style"].get<unsigned>() & 0xF) != SS_ICON) continue;
            const json& rc = ctl["rect"];
            for (int y = rc[1]; y < rc[3].get<int>(); ++y)
                for (int x = rc[0]; x < rc[2].get<int>(); ++x) red += shot.at(x, y) == 0xFF0000;
        }
        EXPECT_GT(red, 50) << c.name;

        const json kept = s.dump("kept.json");
        ASSERT_EQ(kept["windows"].size(), 1u) << c.name;
        EXPECT_EQ(child(dialog_of(kept), IDC_DELAY)["text"], "99") << c.name << ": shown as it was to be stored";
        EXPECT_EQ(child(dialog_of(kept), IDC_NAME)["text"], "Blank Screen") << c.name;
        EXPECT_TRUE(fs::is_directory(windir / "win.ini") || !fs::exists(windir / "win.ini")) << c.name;
    }
}

// ---- The savers it starts ----

namespace {

// Moves the dialog's clock on until its stderr holds `line`: the timer that
// collects the saver runs on the virtual clock, the saver in real time.
bool wait_for_line(const SettingsDialog& s, Scenario::Running& run, const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& l : lines_of(s.err()))
            if (l == line) return true;
        run.write_script("wait 300\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// How many of the lines of its stderr are `line`.
size_t count_lines(const SettingsDialog& s, const std::string& line) {
    const std::vector<std::string> lines = lines_of(s.err());
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// Waits for a dump that the script asked for to be written.
json wait_for_dump(const SettingsDialog& s, const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const json d = s.dump(name);
        if (d.is_object()) return d;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return json();
}

}  // namespace

TEST(SettingsDialog, TestAndSetupStartTheChosenSaverBesideTheDialog) {
    SettingsDialog s;
    // A copy, which can go away while the dialog is open.
    fs::remove(s.savers() / "brivel-blank");
    fs::copy_file(BRIVEL_BLANK_PROGRAM, s.savers() / "brivel-blank");
    fs::permissions(s.savers() / "brivel-blank", fs::perms::owner_all);
    s.store(s.saver("brivel"), "120");
    auto run = s.start({"settings", s.savers().string()});
    ASSERT_TRUE(run);

    // Test: the saver with "/s"; the dialog goes on meanwhile.
    run->write_script("wait 100\nkey Alt+t\ndump test.json\n");
    const json test = wait_for_dump(s, "test.json");
    ASSERT_TRUE(test.is_object());
    const json dlg = dialog_of(test);
    EXPECT_EQ(dlg["enabled"], true);
    EXPECT_EQ(test["focus"], child(dlg, IDC_TEST)["hwnd"]);
    const std::string tested = "brivel-desktop: " + s.saver("brivel") + " /s: ended with exit code 3";
    EXPECT_TRUE(wait_for_line(s, *run, tested)) << s.err();

    // Setup: the saver with "/c", the dialog disabled until it ends. It
    // starts once the preview that came back after the Test is collected.
    run->write_script("key Alt+u\n");
    json setup;
    const auto setup_until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; std::chrono::steady_clock::now() < setup_until; ++i) {
        const std::string name = "setup" + std::to_string(i) + ".json";
        run->write_script("wait 100\ndump " + name + "\n");
        setup = wait_for_dump(s, name);
        if (dialog_of(setup)["enabled"] == false) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(dialog_of(setup)["enabled"], false);
    const std::string set_up = "brivel-desktop: " + s.saver("brivel") + " /c: ended with exit code 3";
    EXPECT_TRUE(wait_for_line(s, *run, set_up)) << s.err();
    run->write_script("dump after.json\n");
    const json after = wait_for_dump(s, "after.json");
    EXPECT_EQ(dialog_of(after)["enabled"], true);
    EXPECT_EQ(after["focus"], child(dlg, IDC_SETUP)["hwnd"]) << "the focus is back where it was";

    // A saver that is gone by the time it is tested: once the preview
    // before is collected, the Test cannot start it, and nor can the
    // preview that comes back then.
    fs::remove(s.savers() / "brivel-blank");
    const std::string cannot = "brivel-desktop: " + s.saver("brivel-blank") +
                               " /s: cannot start it (No such file or directory)";
    run->write_script("key Alt+n\nkey Up\nkey Alt+t\n");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (count_lines(s, cannot) < 2 && std::chrono::steady_clock::now() < until) {
        run->write_script("wait 300\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run->write_script("dump gone.json\n");
    const json gone = wait_for_dump(s, "gone.json");
    EXPECT_EQ(dialog_of(gone)["enabled"], true);
    run->write_script("key Escape\n");
    EXPECT_EQ(run->wait(), CANCELLED);

    EXPECT_EQ(lines_of(s.err()),
              (std::vector<std::string>{SCRIPT_ENDED, tested, SCRIPT_ENDED, set_up, cannot, cannot}));
}

// The monitor shows the chosen saver's whole screen reduced: the bouncer's
// title, which it shows for its first three seconds, is the headless
// display's snapshot of a saver on the dialog's screen, reduced by the same
// filter to the monitor's screen. With "(None)" the screen goes dark.
TEST(SettingsDialog, TheMonitorShowsTheSaversWholeScreenReduced) {
    SettingsDialog s;
    s.store(s.saver("brivel"), "120");
    Scenario saver;
    ASSERT_EQ(saver.run({"/s"}, "wait 100\nsnapshot title.png\n", "640x480").exit_code, STILL_RUNNING);
    const Image title = saver.snapshot("title.png");

    auto run = s.start({"settings", s.savers().string()});
    ASSERT_TRUE(run);
    run->write_script("wait 100\ndump open.json\n");
    const json dlg = dialog_of(wait_for_dump(s, "open.json"));
    const json& monitor = child(dlg, IDC_MONITOR)["rect"];
    const json& screen = child(dlg, IDC_PREVIEW)["rect"];
    ASSERT_TRUE(screen.is_array());
    EXPECT_GT(screen[0].get<int>(), monitor[0].get<int>());
    EXPECT_GT(screen[1].get<int>(), monitor[1].get<int>());
    EXPECT_LT(screen[2].get<int>(), monitor[2].get<int>());
    EXPECT_LT(screen[3].get<int>(), monitor[3].get<int>());
    const int left = screen[0], top = screen[1], width = screen[2].get<int>() - left,
              height = screen[3].get<int>() - top;
    const Image expected = scenario::reduced(title, width, height);

    // The saver runs in real time, the dialog's timer on the script's clock.
    Image shown, shot;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        // The dump after the snapshot says that the snapshot is written.
        const std::string name = "shot" + std::to_string(i);
        run->write_script("wait 100\nsnapshot " + name + ".png\ndump " + name + ".json\n");
        wait_for_dump(s, name + ".json");
        shot = s.snapshot(name + ".png");
        ASSERT_EQ(shot.width, 640);
        shown = scenario::part_of(shot, left, top, width, height);
        if (shown.pixels == expected.pixels) break;
    }
    EXPECT_EQ(scenario::differing_pixels(shown, expected), 0) << "the monitor does not show the title reduced";
    int lit = 0;
    for (uint32_t p : shown.pixels) lit += p != 0;
    EXPECT_GT(lit, width * height / 10) << "the whole title, not a slice of it";
    // The monitor around the screen is drawn: its light grey case, black
    // outline and dark grey stand.
    int grey = 0, dark = 0;
    for (int y = monitor[1]; y < monitor[3].get<int>(); ++y)
        for (int x = monitor[0]; x < monitor[2].get<int>(); ++x) {
            grey += shot.at(x, y) == 0xC0C0C0;
            dark += shot.at(x, y) == 0x808080;
        }
    EXPECT_GT(grey, 1000);
    EXPECT_GT(dark, 100);

    // "(None)": dark at once.
    run->write_script("key Alt+n\nkey Home\nwait 100\nsnapshot none.png\ndump none.json\n");
    wait_for_dump(s, "none.json");
    const Image none = scenario::part_of(s.snapshot("none.png"), left, top, width, height);
    EXPECT_EQ(scenario::differing_pixels(none, Image{width, height, std::vector<uint32_t>(size_t(width * height))}), 0);
    run->write_script("key Escape\n");
    EXPECT_EQ(run->wait(), CANCELLED);
    EXPECT_EQ(s.err(), "") << "the preview ended as it was asked to, without a word";
}
