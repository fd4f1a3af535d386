// The watcher's reading of its settings as rules: the delay a
// ScreenSaveTimeOut value gives and the line said of one it cannot use,
// and the settings that the parsed files hold. Files and their failures are
// the scenario and end-to-end tests'.
#include "desktop/watch_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using rt::desktop::delay_of;
using rt::desktop::watch_settings_of;
using rt::desktop::WatchSettings;

namespace {

const std::string NO_DELAY = " is not a delay in seconds from 1 up; the saver starts only when asked";
const std::string TOO_LONG = " is longer than the X server counts; using 32767";

}  // namespace

TEST(WatchSettings, TheDelayAndWhatIsSaidOfIt) {
    struct Case {
        std::optional<std::string> value;  // none: the key is missing
        std::optional<unsigned> delay;
        std::string said;  // after "win.ini: ScreenSaveTimeOut=VALUE"; "" for nothing
    };
    const Case cases[] = {
        {std::nullopt, 120, ""},
        {"600", 600, ""},
        {"1", 1, ""},
        {"600 ; ten minutes", 600, ""},
        {"5abc", 5, ""},
        {"32767", 32767, ""},
        {"32768", 32767, TOO_LONG},
        {"99999999999999999999999999", 32767, TOO_LONG},
        {"0", std::nullopt, NO_DELAY},
        {"", std::nullopt, NO_DELAY},
        {"ten", std::nullopt, NO_DELAY},
        {"-300", std::nullopt, NO_DELAY},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const std::string name = c.value ? '"' + *c.value + '"' : "missing";
        EXPECT_EQ(delay_of(c.value, problems), c.delay) << name;
        if (c.said.empty()) {
            EXPECT_TRUE(problems.empty()) << name;
        } else {
            EXPECT_EQ(problems, std::vector<std::string>{"win.ini: ScreenSaveTimeOut=" + *c.value + c.said}) << name;
        }
    }
}

TEST(WatchSettings, TheSwitchTheDelayAndTheSaverOfTheFiles) {
    const std::filesystem::path windir = "/home/u/.config/brivel";
    struct Case {
        const char* win;
        const char* system;
        WatchSettings expected;
    };
    const Case cases[] = {
        {"", "", {false, 120, {}}},
        {"[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=300\n",
         "[boot]\nSCRNSAVE.EXE=/opt/s/brivel\n",
         {true, 300, "/opt/s/brivel"}},
        // A bare name lies in the Windows directory; a path with a folder
        // part is taken as it stands.
        {"[windows]\nScreenSaveActive=7 on\n", "[boot]\nSCRNSAVE.EXE=brivel\n", {true, 120, windir / "brivel"}},
        {"[windows]\nScreenSaveActive=1\n", "[boot]\nSCRNSAVE.EXE=savers/brivel\n", {true, 120, "savers/brivel"}},
        {"[windows]\nScreenSaveActive=0\nScreenSaveTimeOut=0\n", "[boot]\nSCRNSAVE.EXE=\n", {false, std::nullopt, {}}},
        {"[windows]\nScreenSaveActive=yes\n", "[boot]\nSCRNSAVE.EXE=/opt/s/brivel\n", {false, 120, "/opt/s/brivel"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        const WatchSettings got =
            watch_settings_of(rt::Profile::parse(c.win), rt::Profile::parse(c.system), windir, problems);
        EXPECT_EQ(got, c.expected) << c.win << c.system;
    }
}
