// The watcher's reading of the Windows directory again and again, as its
// settings files change one after another: whether the idle count must be
// set anew (only the switch and the delay count, and the first reading
// always does), and the lines said of a setting it cannot use, each said
// once, and again only after it changed or went and came back.
#include "desktop/windows_folder.h"
#include "kernel/say.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class WindowsFolderReading : public ::testing::Test {
protected:
    void write(const char* name, const std::string& text) { std::ofstream(m_dir / name) << text; }
    // What was said since the last call.
    std::string said() {
        const std::string s = m_err.str();
        m_err.str("");
        return s;
    }

    test_support::TempFolder m_folder{"brivel-folder"};
    const fs::path& m_dir = m_folder.path();
    std::ostringstream m_err;
};

TEST_F(WindowsFolderReading, OnlyTheSwitchAndTheDelayChangeTheCountAndEachProblemIsSaidOnce) {
    rt::desktop::WindowsFolder folder(m_dir, m_err);
    const std::string no_delay =
        " is not a delay in seconds from 1 up; the saver starts only when asked";
    const struct {
        const char* what;
        std::string win, system;
        bool changed;
        std::string said;  // the line said, after the program's name; "" for none
    } steps[] = {
        {"nothing yet: the first reading counts", "", "", true, ""},
        {"nothing again", "", "", false, ""},
        {"a saver chosen", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=300\n", "[boot]\nSCRNSAVE.EXE=/s/a\n",
         true, ""},
        {"only the saver's file", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=300\n",
         "[boot]\nSCRNSAVE.EXE=/s/b\n", false, ""},
        {"only the delay", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=301\n", "[boot]\nSCRNSAVE.EXE=/s/b\n",
         true, ""},
        {"a delay it cannot use", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=0\n",
         "[boot]\nSCRNSAVE.EXE=/s/b\n", true, "win.ini: ScreenSaveTimeOut=0" + no_delay},
        {"the same again", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=0\n", "[boot]\nSCRNSAVE.EXE=/s/b\n",
         false, ""},
        {"another it cannot use", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=ten\n",
         "[boot]\nSCRNSAVE.EXE=/s/b\n", false, "win.ini: ScreenSaveTimeOut=ten" + no_delay},
        {"put right", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=301\n", "[boot]\nSCRNSAVE.EXE=/s/b\n", true,
         ""},
        {"the last problem back", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=ten\n",
         "[boot]\nSCRNSAVE.EXE=/s/b\n", true, "win.ini: ScreenSaveTimeOut=ten" + no_delay},
        {"switched off, the delay kept", "[windows]\nScreenSaveActive=0\nScreenSaveTimeOut=301\n",
         "[boot]\nSCRNSAVE.EXE=/s/b\n", true, ""},
        {"no saver's file, still off", "[windows]\nScreenSaveActive=0\nScreenSaveTimeOut=301\n", "", false, ""},
        {"switched on without a saver's file", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=301\n", "", false,
         ""},
        {"the saver's file back", "[windows]\nScreenSaveActive=1\nScreenSaveTimeOut=301\n",
         "[boot]\nSCRNSAVE.EXE=/s/b\n", true, ""},
    };
    for (const auto& s : steps) {
        write("win.ini", s.win);
        write("system.ini", s.system);
        EXPECT_EQ(folder.reload(), s.changed) << s.what;
        EXPECT_EQ(said(), s.said.empty() ? "" : rt::said(s.said)) << s.what;
    }
    EXPECT_EQ(folder.settings().saver, "/s/b");
    EXPECT_EQ(folder.settings().delay_seconds, 301u);
    EXPECT_TRUE(folder.settings().enabled());
}

}  // namespace
