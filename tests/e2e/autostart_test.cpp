// brivel-desktop install and uninstall: the XDG autostart entry that starts
// the watcher with the session, by the executable's absolute path, and the
// watcher that install starts at once when the session has a display.
#include "e2e/processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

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
        // The copy finds the build's library where its run path, relative
        // to itself, does not reach.
        env["LD_LIBRARY_PATH"] = (fs::path(BRIVEL_DESKTOP).parent_path() / "platform").string();
        // No session display: install starts no watcher here.
        env.erase("DISPLAY");
        env.erase("WAYLAND_DISPLAY");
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
        EXPECT_NE(file_text(dir.path() / "out").find("no display in this session"), std::string::npos)
            << file_text(dir.path() / "out");

        const Exit removed = run(program.string(), "uninstall", env, dir);
        EXPECT_TRUE(removed.exited && removed.code == 0) << removed.describe();
        EXPECT_FALSE(fs::exists(entry));
        // Nothing to remove is no fault.
        const Exit again = run(program.string(), "uninstall", env, dir);
        EXPECT_TRUE(again.exited && again.code == 0) << again.describe();
        EXPECT_NE(file_text(dir.path() / "out").find("nothing to remove"), std::string::npos);
    }
}

// Whether another process holds the lock file `path` (flock).
bool lock_held(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Ends the watchers that carry `mark` in their environment, when it goes.
struct EndWatchers {
    std::string mark;
    ~EndWatchers() {
        for (const Found& f : processes_with_environment(mark)) ::kill(f.pid, SIGTERM);
        for (int i = 0; i < 100 && !processes_with_environment(mark).empty(); ++i)
            std::this_thread::sleep_for(50ms);
        for (const Found& f : processes_with_environment(mark)) ::kill(f.pid, SIGKILL);
    }
};

TEST(Autostart, InstallStartsOneWatcherDetachedOnTheSessionsDisplay) {
    TempDir dir;
    VirtualScreen screen(320, 240, dir.path() / "xvfb.log");
    ASSERT_FALSE(screen.name().empty()) << screen.error();
    Environment env = current_environment();
    env.erase("WAYLAND_DISPLAY");
    env["DISPLAY"] = screen.name();
    env["HOME"] = (dir.path() / "home").string();
    env["XDG_CONFIG_HOME"] = (dir.path() / "config").string();
    env["XDG_RUNTIME_DIR"] = (dir.path() / "run").string();
    env["BRIVEL_WINDIR"] = (dir.path() / "windows").string();
    fs::create_directory(dir.path() / "run");
    fs::permissions(dir.path() / "run", fs::perms::owner_all);
    const std::string mark = "BRIVEL_AUTOSTART_TEST=" + dir.path().string();
    env["BRIVEL_AUTOSTART_TEST"] = dir.path().string();
    const EndWatchers end{mark};

    const Exit first = run(BRIVEL_DESKTOP, "install", env, dir);
    ASSERT_TRUE(first.exited && first.code == 0) << first.describe() << file_text(dir.path() / "err");
    EXPECT_NE(file_text(dir.path() / "out").find("started the watcher on the display " + screen.name()),
              std::string::npos)
        << file_text(dir.path() / "out");

    // The watcher outlives the command: in a session of its own, reading and
    // writing nothing of the command's, and it takes the display's lock.
    // The lock's name spells the display ":N" as "_N".
    const fs::path lock = dir.path() / "run" / ("brivel-desktop-watch-_" + screen.name().substr(1) + ".lock");
    std::vector<Found> watchers;
    for (int i = 0; i < 100 && !lock_held(lock); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(lock_held(lock)) << "no watcher holds " << lock;
    watchers = processes_with_environment(mark);
    ASSERT_EQ(watchers.size(), 1u);
    EXPECT_NE(watchers[0].command.find(" watch"), std::string::npos) << watchers[0].command;
    const pid_t pid = watchers[0].pid;
    EXPECT_NE(::getsid(pid), ::getsid(0));
    for (int fd : {0, 1, 2})
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)), "/dev/null");

    // A second install finds it and starts none.
    const Exit second = run(BRIVEL_DESKTOP, "install", env, dir);
    EXPECT_TRUE(second.exited && second.code == 0) << second.describe();
    EXPECT_NE(file_text(dir.path() / "out").find("a watcher already runs on the display " + screen.name()),
              std::string::npos)
        << file_text(dir.path() / "out");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(processes_with_environment(mark).size(), 1u);
}

}  // namespace
}  // namespace e2e
