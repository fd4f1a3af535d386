// brivel-desktop install and uninstall: the XDG autostart entry that starts
// the watcher with the session, by the executable's absolute path.
#include "e2e/processes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#ifndef BRIVEL_DESKTOP
#error "BRIVEL_DESKTOP must name brivel-desktop"
#endif

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Exit run(const std::string& program, const std::string& command, const Environment& env, const TempDir& dir) {
    Child c({program, command}, env, (dir.path() / "out").string(), (dir.path() / "err").string());
    const std::optional<Exit> end = c.wait_exit(5s);
    return end.value_or(Exit{});
}

TEST(Autostart, InstallWritesTheEntryAndUninstallRemovesIt) {
    struct Case {
        const char* folder;     // where the executable lies, in the temporary folder
        const char* exec_line;  // what the entry's Exec line holds, %s for that folder
        bool xdg_config_home;
    };
    const Case cases[] = {
        {"bin", "Exec=%s/brivel-desktop watch", true},
        // A blank needs quotes; a '$' in them a backslash, which the file
        // doubles; a '%' is doubled.
        {"my $bin 100%", "Exec=\"%s/brivel-desktop\" watch", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        TempDir dir;
        const fs::path folder = dir.path() / c.folder;
        fs::create_directories(folder);
        const fs::path program = folder / "brivel-desktop";
        fs::copy_file(BRIVEL_DESKTOP, program);
        Environment env = current_environment();
        env["HOME"] = (dir.path() / "home").string();
        env.erase("XDG_CONFIG_HOME");
        if (c.xdg_config_home) env["XDG_CONFIG_HOME"] = (dir.path() / "config").string();
        const fs::path entry = (c.xdg_config_home ? dir.path() / "config" : dir.path() / "home" / ".config") /
                               "autostart" / "brivel-desktop.desktop";

        const Exit installed = run(program.string(), "install", env, dir);
        EXPECT_TRUE(installed.exited && installed.code == 0) << installed.describe() << file_text(dir.path() / "err");
        const std::string text = file_text(entry);
        EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
        std::string escaped = folder.string();
        if (!c.xdg_config_home) {
            escaped.clear();
            for (char ch : folder.string())
                escaped += ch == '$' ? std::string("\\\\$") : ch == '%' ? "%%" : std::string(1, ch);
        }
        std::string line = c.exec_line;
        line.replace(line.find("%s"), 2, escaped);
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << text;

        const Exit removed = run(program.string(), "uninstall", env, dir);
        EXPECT_TRUE(removed.exited && removed.code == 0) << removed.describe();
        EXPECT_FALSE(fs::exists(entry));
        // Nothing to remove is no fault.
        const Exit again = run(program.string(), "uninstall", env, dir);
        EXPECT_TRUE(again.exited && again.code == 0) << again.describe();
        EXPECT_NE(file_text(dir.path() / "out").find("nothing to remove"), std::string::npos);
    }
}

}  // namespace
}  // namespace e2e
