// The watcher as the locker, with the test saver (fake_locked_saver.cpp):
// every end of the saver but a proven unlock leaves the screen black and
// grabbed and starts the saver again; another program that kills one of
// the watcher's connections, or destroys, unmaps or takes away one of its
// covers, shows no frame of the desktop, and the cover is back at once;
// the wrong guesses outlive the saver; a saver that cannot start is said
// on the cover; settings that others may write start nothing.
#include "e2e/attacker.h"
#include "e2e/watch_fixture.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr Rgb DESKTOP = rgb(0, 128, 255);
constexpr Rgb WHITE = rgb(255, 255, 255);
constexpr const char* COVER = "brivel-desktop cover";

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What another client does to a window of the watcher's, each from a
// connection of its own that ends with it.
enum class Attack { KILL_CLIENT, DESTROY, UNMAP, REPARENT, REPARENT_AND_EXIT };

const char* name_of(Attack a) {
    switch (a) {
        case Attack::KILL_CLIENT:
            return "XKillClient";
        case Attack::DESTROY:
            return "XDestroyWindow";
        case Attack::UNMAP:
            return "XUnmapWindow";
        case Attack::REPARENT:
            return "XReparentWindow";
        case Attack::REPARENT_AND_EXIT:
            return "XReparentWindow, then exit";
    }
    return "";
}

// What the watcher says once for each.
const char* said_for(Attack a) {
    switch (a) {
        case Attack::KILL_CLIENT:
            return "cut one of the watcher's connections";
        case Attack::DESTROY:
            return "destroyed the watcher's cover";
        case Attack::UNMAP:
            return "unmapped the watcher's cover";
        case Attack::REPARENT:
        case Attack::REPARENT_AND_EXIT:
            return "took the watcher's cover from the root window";
    }
    return "";
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

// Does `a` to `window`, then `meanwhile` while its connection is still
// open (a window it reparented the cover into still there).
void attack(const std::string& display, Attack a, unsigned long window,
            const std::function<void()>& meanwhile = [] {}) {
    XErrorHandler previous = XSetErrorHandler(ignore_errors);
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    switch (a) {
        case Attack::KILL_CLIENT:
            XKillClient(d, window);
            break;
        case Attack::DESTROY:
            XDestroyWindow(d, window);
            break;
        case Attack::UNMAP:
            XUnmapWindow(d, window);
            break;
        case Attack::REPARENT:
        case Attack::REPARENT_AND_EXIT: {
            const Window mine = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
            XReparentWindow(d, window, mine, 0, 0);
            break;
        }
    }
    XSync(d, False);
    if (a != Attack::REPARENT_AND_EXIT) meanwhile();
    XCloseDisplay(d);
    if (a == Attack::REPARENT_AND_EXIT) meanwhile();
    XSetErrorHandler(previous);
}

class LockedWatch : public WatchOnXvfb {
protected:
    // The watcher started with the test saver, the saver forced on and
    // showing; its pid.
    pid_t lock() {
        EXPECT_TRUE(m_screen->connection().paint_desktop(DESKTOP));
        write_settings("1", "600");
        start_watch();
        if (HasFatalFailure()) return 0;
        xset({"s", "activate"});
        const pid_t saver = wait_for_saver(2s);
        EXPECT_GT(saver, 0) << watch_errors();
        EXPECT_TRUE(wait_for_colour(FAKE_SAVER_COLOUR, 3s)) << watch_errors();
        return saver;
    }

    void key(const std::string& name) { xdotool({"key", name}); }

    // Takes screenshots for `span`: false at the first that shows a pixel
    // of the desktop (kept beside the test binary).
    bool no_desktop_for(std::chrono::milliseconds span) {
        const auto until = Clock::now() + span;
        do {
            const std::optional<Image> shot = screenshot();
            if (!shot) return false;
            if (count_colour(*shot, DESKTOP) > 0) {
                ADD_FAILURE() << "the desktop showed: " << keep_screenshot(*shot, "desktop-shown");
                return false;
            }
        } while (Clock::now() < until);
        return true;
    }

    // Watches the screen while waiting at most `limit` for a saver other
    // than `not_this` to show: its pid, or 0 (also when the desktop showed).
    pid_t next_saver_shown(pid_t not_this, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            const std::optional<Image> shot = screenshot();
            if (!shot) return 0;
            if (count_colour(*shot, DESKTOP) > 0) {
                ADD_FAILURE() << "the desktop showed: " << keep_screenshot(*shot, "desktop-shown");
                return 0;
            }
            const pid_t now = saver_pid();
            if (now && now != not_this && count_colour(*shot, FAKE_SAVER_COLOUR) == size_t(SCREEN_WIDTH) * SCREEN_HEIGHT)
                return now;
        }
        return 0;
    }

    // Whether the desk opens within `limit`: no window of the watcher's
    // shown, the desktop whole, the grabs free.
    bool desk_opens(std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            const std::optional<Image> shot = screenshot();
            if (!shot) return false;
            if (count_colour(*shot, DESKTOP) == size_t(SCREEN_WIDTH) * SCREEN_HEIGHT) {
                int refused = 0;
                XConnection& x = m_screen->connection();
                const bool free = x.grab_keyboard(refused) && x.grab_pointer(refused);
                x.release_grabs();
                return free && windows_named(COVER).empty();
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
};

// Each end of the saver that is no unlock: the screen stays black (no
// pixel of the desktop) and a new saver shows; then 'u' opens the desk.
TEST_F(LockedWatch, EveryEndButAnUnlockKeepsTheScreenLockedAndStartsTheSaverAgain) {
    struct Case {
        const char* what;
        const char* key;  // the test saver's key, or none: killed from outside
        std::chrono::milliseconds limit;
        const char* said;
    };
    const Case cases[] = {
        {"exit code 1", "x", 5s, "ended with exit code 1"},
        {"exit code 0 without a report", "e", 5s, "ended with exit code 0"},
        {"SIGKILL on itself", "k", 5s, "ended by signal 9"},
        {"SIGKILL from outside", nullptr, 5s, "ended by signal 9"},
        // Pinged after 5 s, killed 10 s after that.
        {"no answer to the ping", "h", 20s, "it did not answer within 10 s"},
    };
    pid_t saver = lock();
    ASSERT_GT(saver, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.key)
            key(c.key);
        else
            ::kill(saver, SIGKILL);
        const pid_t next = next_saver_shown(saver, c.limit);
        ASSERT_GT(next, 0) << "no new saver: " << watch_errors();
        EXPECT_NE(watch_errors().find(c.said), std::string::npos) << watch_errors();
        saver = next;
    }
    EXPECT_EQ(count_of(fake_saver_log(), "start "), 6) << fake_saver_log();
    key("u");
    EXPECT_TRUE(desk_opens(3s)) << "the desk did not open at the unlock: " << watch_errors();
}

// 'c' (input closed the saver) opens the desk only for a saver that the
// watcher started unprotected; a protected one is started again.
TEST_F(LockedWatch, AClosedSaverOpensTheDeskOnlyWhenItWasStartedUnprotected) {
    for (const bool protect : {false, true}) {
        SCOPED_TRACE(protect ? "protected" : "unprotected");
        if (protect) protect_fake_saver();
        const pid_t saver = lock();
        ASSERT_GT(saver, 0);
        key("c");
        if (!protect) {
            EXPECT_TRUE(desk_opens(3s)) << watch_errors();
        } else {
            EXPECT_GT(next_saver_shown(saver, 5s), 0) << "no new saver after a close it had no right to";
            EXPECT_NE(watch_errors().find("the screen stays locked"), std::string::npos) << watch_errors();
            key("u");
            EXPECT_TRUE(desk_opens(3s)) << watch_errors();
        }
        TearDownWatcher();
    }
}

// The real saver, unprotected, ended by a key: the watcher takes its cover
// and the saver's window down at once, while the saver may still draw its
// last picture into it. It ends quietly every time, without an X error.
TEST_F(LockedWatch, TheSaverEndsQuietlyWhenAKeyOpensTheDesk) {
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(m_screen->connection().paint_desktop(DESKTOP));
        write_settings("1", "600", BRIVEL_PROGRAM);
        start_watch();
        if (HasFatalFailure()) return;
        xset({"s", "activate"});
        ASSERT_GT(wait_for_saver(2s), 0) << watch_errors();
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + 150 * run));
        key("a");
        EXPECT_TRUE(desk_opens(3s)) << watch_errors();
        std::this_thread::sleep_for(300ms);
        const std::string said = watch_errors();
        EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
        EXPECT_EQ(said.find("ended with"), std::string::npos) << said;
        TearDownWatcher();
    }
}

// The wrong guesses and the wait after the last are handed to the next
// saver; an unlock starts the count anew.
TEST_F(LockedWatch, TheWrongGuessesOutliveTheSaver) {
    // A descriptor that the watcher inherits, and passes on to no saver.
    m_watch_inherits = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(m_watch_inherits, 0);
    const pid_t saver = lock();
    ::close(m_watch_inherits);
    ASSERT_GT(saver, 0);
    key("w");
    key("w");
    std::this_thread::sleep_for(100ms);
    key("x");
    ASSERT_GT(next_saver_shown(0, 5s), 0);
    const std::string log = fake_saver_log();
    const size_t second = log.find("start ", log.find("key x"));
    ASSERT_NE(second, std::string::npos) << log;
    int tries = -1;
    unsigned wait = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + second, "start tries=%d wait=%u", &tries, &wait), 2) << log;
    EXPECT_EQ(tries, 2);
    // Two seconds from the second wrong guess, less the time since.
    EXPECT_GT(wait, 0u);
    EXPECT_LE(wait, 2000u);
    EXPECT_EQ(log.find("start tries=0 wait=0"), 0u) << log;
    // Nothing of the watcher's but the standard streams and the channel.
    for (size_t at = log.find("start "); at != std::string::npos; at = log.find("start ", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        const size_t channel = line.find("channel=");
        ASSERT_NE(channel, std::string::npos) << line;
        EXPECT_NE(line.find("fds=0,1,2," + line.substr(channel + 8) + " "), std::string::npos) << line;
    }
}

// A saver that shows but never says it is ready is killed after 10 s, and
// said on the cover as one that cannot start.
TEST_F(LockedWatch, ASaverThatNeverSaysItIsReadyIsKilledAndStartedAgain) {
    m_extra_env["FAKE_SAVER_NO_READY"] = "1";
    // Before the saver starts: its 10 s count from a moment after this.
    const auto started = Clock::now();
    const pid_t saver = lock();
    ASSERT_GT(saver, 0);
    // The same saver until its 10 s are nearly over, however long it took
    // to show.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started + 9s - Clock::now());
    EXPECT_TRUE(no_desktop_for(std::max(left, std::chrono::milliseconds(0))));
    EXPECT_EQ(saver_pid(), saver) << "killed before its 10 s were over";
    const pid_t next = wait_for_saver(3s, saver);
    EXPECT_GT(next, 0) << watch_errors();
    EXPECT_GE(Clock::now() - started, 10s);
    EXPECT_NE(watch_errors().find("it did not say it was ready within 10 s"), std::string::npos) << watch_errors();
}

// A SCRNSAVE.EXE that cannot be run locks nothing, and says why.
TEST_F(LockedWatch, ASaverThatCannotBeRunLocksNothing) {
    const std::filesystem::path plain = m_dir.path() / "not-a-program";
    std::ofstream(plain) << "text\n";
    write_settings("1", "600", plain.string());
    start_watch();
    xset({"s", "activate"});
    EXPECT_TRUE(no_saver_for(500ms));
    EXPECT_TRUE(windows_named(COVER).empty());
    EXPECT_NE(watch_errors().find("cannot start " + plain.string() + " (Permission denied)"), std::string::npos)
        << watch_errors();
}

// Another program attacks either cover: no frame of the desktop, the
// cover back within 100 ms (two covers shown again, on top), said once.
TEST_F(LockedWatch, ACoverAttackedIsBackAtOnceWithNoFrameOfTheDesktop) {
    const Attack attacks[] = {Attack::UNMAP, Attack::DESTROY, Attack::REPARENT, Attack::REPARENT_AND_EXIT,
                              Attack::KILL_CLIENT};
    ASSERT_GT(lock(), 0);
    GrabProbe probe(m_screen->name());
    ASSERT_TRUE(probe.ok());
    for (const Attack a : attacks) {
        for (const int which : {0, 1}) {  // the bottom cover, the top one
            SCOPED_TRACE(std::string(name_of(a)) + (which ? " of the top cover" : " of the bottom cover"));
            const std::vector<unsigned long> covers = windows_named(COVER);
            ASSERT_EQ(covers.size(), 2u) << watch_errors();
            std::thread shots([&] { EXPECT_TRUE(no_desktop_for(700ms)); });
            std::this_thread::sleep_for(50ms);
            Clock::time_point attacked;
            Clock::duration back{};
            std::vector<unsigned long> now;
            attack(m_screen->name(), a, covers[which], [&] {
                attacked = Clock::now();
                while ((now = windows_named(COVER)).size() != 2 && Clock::now() < attacked + 1s)
                    std::this_thread::sleep_for(2ms);
                back = Clock::now() - attacked;
            });
            EXPECT_EQ(now.size(), 2u);
            EXPECT_LT(back, 100ms) << "the cover came back after "
                                   << std::chrono::duration_cast<std::chrono::milliseconds>(back).count() << " ms";
            shots.join();
            // Said once for each kind, however often it comes.
            EXPECT_EQ(count_of(watch_errors(), said_for(a)), 1) << watch_errors();
            // The saver shows again (started anew when its window went).
            EXPECT_GT(next_saver_shown(-1, 5s), 0) << watch_errors();
        }
    }
    EXPECT_EQ(probe.keyboard_taken() + probe.pointer_taken(), 0) << "another program was granted a grab";
    key("u");
    EXPECT_TRUE(desk_opens(3s)) << watch_errors();
}

// While the saver is killed again and again, another program is granted
// neither the keyboard nor the pointer.
TEST_F(LockedWatch, NoGrabIsGrantedToAnotherProgramWhileTheSaverIsKilledAgainAndAgain) {
    pid_t saver = lock();
    ASSERT_GT(saver, 0);
    GrabProbe probe(m_screen->name());
    ASSERT_TRUE(probe.ok());
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(::kill(saver, SIGKILL), 0);
        saver = wait_for_saver(6s, saver);
        ASSERT_GT(saver, 0) << watch_errors();
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GT(probe.attempts(), 10);
    EXPECT_EQ(probe.keyboard_taken(), 0);
    EXPECT_EQ(probe.pointer_taken(), 0);
}

// A saver that ends before it is ready: the cover stays black with a line
// on it (white pixels on the primary monitor), said why, and the saver is
// tried again.
TEST_F(LockedWatch, ASaverThatCannotStartIsSaidOnTheCover) {
    m_extra_env["FAKE_SAVER_EXIT"] = "255";
    EXPECT_TRUE(m_screen->connection().paint_desktop(DESKTOP));
    write_settings("1", "600");
    start_watch();
    xset({"s", "activate"});
    const auto locked = Clock::now() + 2s;
    while (windows_named(COVER).size() != 2 && Clock::now() < locked) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(windows_named(COVER).size(), 2u) << watch_errors();
    const auto until = Clock::now() + 3s;
    size_t white = 0;
    while (Clock::now() < until && white == 0) {
        const std::optional<Image> shot = screenshot();
        ASSERT_TRUE(shot);
        ASSERT_EQ(count_colour(*shot, DESKTOP), 0u) << keep_screenshot(*shot, "desktop-shown");
        white = count_colour(*shot, WHITE);
    }
    EXPECT_GT(white, 50u) << "no line on the cover: " << watch_errors();
    const std::string said = watch_errors();
    EXPECT_NE(said.find("ended with exit code 255 before it was ready"), std::string::npos) << said;
    std::this_thread::sleep_for(1500ms);
    EXPECT_GE(count_of(fake_saver_log(), "start "), 3) << "it is not tried again";
}

// win.ini, system.ini or their folder writable by others: one line, and
// nothing starts.
TEST_F(LockedWatch, SettingsThatOthersMayWriteStartNothing) {
    write_settings("1", "600");
    start_watch();
    for (const std::string file : {"win.ini", "system.ini", ""}) {
        SCOPED_TRACE(file.empty() ? "the folder" : file);
        const std::filesystem::path path = file.empty() ? windows() : windows() / file;
        const mode_t mode = file.empty() ? 0777 : 0666;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        xset({"s", "activate"});
        EXPECT_TRUE(no_saver_for(700ms)) << "a saver started";
        EXPECT_TRUE(windows_named(COVER).empty());
        EXPECT_EQ(count_of(watch_errors(), path.string() + " may be written by other users"), 1) << watch_errors();
        ASSERT_EQ(::chmod(path.c_str(), file.empty() ? 0755 : 0644), 0);
    }
    xset({"s", "activate"});
    EXPECT_GT(wait_for_saver(2s), 0) << "the settings put right start the saver: " << watch_errors();
}

// The idle connection killed: opened again, with the delay set on it.
TEST_F(LockedWatch, TheIdleConnectionKilledIsOpenedAgain) {
    write_settings("1", "600");
    start_watch();
    const std::vector<unsigned long> idle = windows_named("brivel-desktop idle", false);
    ASSERT_EQ(idle.size(), 1u);
    xset({"s", "300"});
    attack(m_screen->name(), Attack::KILL_CLIENT, idle[0]);
    const auto until = Clock::now() + 2s;
    while (x_saver_settings(m_screen->name()).timeout != 600 && Clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(x_saver_settings(m_screen->name()).timeout, 600) << watch_errors();
    EXPECT_TRUE(m_saver->running());
    xset({"s", "activate"});
    EXPECT_GT(wait_for_saver(2s), 0) << "forced activation no longer reaches the watcher: " << watch_errors();
}

// What the grabs bring reaches the saver over the channel, the pointer
// relative to its window (here at the screen's corner); and a server set
// up so that a key combination breaks every grab is said at the start.
TEST_F(LockedWatch, TheInputReachesTheSaverAndAGrabBreakingServerIsSaid) {
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    const std::optional<Exit> set =
        run_tool({find_program("setxkbmap"), "-option", "grab:break_actions"}, env);
    ASSERT_TRUE(set && set->exited && set->code == 0) << "setxkbmap failed";
    ASSERT_GT(lock(), 0);
    EXPECT_EQ(count_of(watch_errors(), "grab:break_actions"), 1) << watch_errors();
    xdotool({"mousemove", "123", "45"});
    xdotool({"click", "3"});
    key("a");
    const auto until = Clock::now() + 2s;
    while (fake_saver_log().find("key a") == std::string::npos && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    const std::string log = fake_saver_log();
    EXPECT_NE(log.find("button 3 123 45\nkey a\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace e2e
