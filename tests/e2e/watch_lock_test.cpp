// A lock asked for: `brivel-desktop lock`, the watcher's Lock on the
// session bus (and xdg-screensaver, which calls it), the session's Lock
// from logind, and sleep. Each starts the saver protected whatever the
// settings say. logind is python3-dbusmock's stand-in (logind_mock.h).
#include "e2e/logind_mock.h"
#include "e2e/watch_fixture.h"

#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

template <typename Check>
bool within(std::chrono::milliseconds limit, Check check) {
    const auto until = Clock::now() + limit;
    do {
        if (check()) return true;
        std::this_thread::sleep_for(20ms);
    } while (Clock::now() < until);
    return false;
}

class WatchLock : public WatchOnBus {
protected:
    // `brivel-desktop lock` on `bus`, to its end; what it said in `said`.
    std::optional<Exit> run_lock(const std::string& bus, std::string& said) {
        Environment env = saver_environment(m_dir, m_screen->name());
        env["DBUS_SESSION_BUS_ADDRESS"] = bus;
        const std::string err = (m_dir.path() / "lock.err").string();
        Child lock({BRIVEL_DESKTOP, "lock"}, env, "", err);
        const std::optional<Exit> end = lock.wait_exit(12s);
        said = file_text(err);
        return end;
    }

    // The start lines of the test saver, and whether the last was told
    // that the lock requires the password.
    bool last_start_protected() {
        const std::string log = fake_saver_log();
        const size_t at = log.rfind("start ");
        return at != std::string::npos && log.find("protected=1", at) < log.find('\n', at);
    }

    // A started test saver, unprotected by the settings, that input (`c`,
    // its `closed`) does not end: the lock stays and a new saver starts,
    // told again to ask for the password.
    void expect_closed_refused(pid_t saver) {
        xdotool({"key", "c"});
        EXPECT_GT(wait_for_saver(4s, saver), 0) << "no saver after the refused close: " << watch_errors();
        EXPECT_EQ(windows_named("brivel-desktop cover").size(), 2u) << "the desk opened";
        EXPECT_TRUE(last_start_protected()) << fake_saver_log();
    }
};

TEST_F(WatchLock, LockWithoutAWatcherSaysSoAndFails) {
    struct Case {
        const char* what;
        std::string bus;
    };
    const Case cases[] = {{"a session bus without a watcher", m_bus->address()},
                          {"no session bus", "unix:path=" + (m_dir.path() / "none").string()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        const std::optional<Exit> end = run_lock(c.bus, said);
        ASSERT_TRUE(end);
        EXPECT_TRUE(end->exited && end->code == 1) << end->describe();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find("watcher"), std::string::npos) << said;
    }
}

// Switched off in win.ini and unprotected in control.ini: `lock` starts
// the saver anyway, protected, and returns once the saver shows.
TEST_F(WatchLock, LockCommandStartsAProtectedSaverWhateverTheSettingsSay) {
    write_settings("0", "600");
    start_watch(m_bus->address());
    std::string said;
    const std::optional<Exit> end = run_lock(m_bus->address(), said);
    ASSERT_TRUE(end && end->exited && end->code == 0) << (end ? end->describe() : "it hangs") << ": " << said;
    EXPECT_EQ(windows_named("brivel-desktop cover").size(), 2u) << "lock returned before the covers were up";
    EXPECT_TRUE(wait_for_colour(FAKE_SAVER_COLOUR, 0ms)) << "lock returned before the saver showed";
    const pid_t saver = wait_for_saver(2s);
    ASSERT_GT(saver, 0) << watch_errors();
    ASSERT_TRUE(within(3s, [&] { return fake_saver_log().find("start ") != std::string::npos; }));
    EXPECT_TRUE(last_start_protected()) << fake_saver_log();
    EXPECT_EQ(client()->get_active(), true);
    expect_closed_refused(saver);
}

// A saver already running unprotected (started from the bus) is replaced
// by a protected one before Lock returns.
TEST_F(WatchLock, LockOverTheBusMakesARunningSaverProtected) {
    write_settings("1", "600");
    start_watch(m_bus->address());
    auto c = client();
    ASSERT_TRUE(c->ok());
    ASSERT_EQ(c->set_active(true), true);
    const pid_t first = wait_for_saver(2s);
    ASSERT_GT(first, 0) << watch_errors();
    ASSERT_TRUE(within(3s, [&] { return fake_saver_log().find("start ") != std::string::npos; }));
    EXPECT_FALSE(last_start_protected()) << fake_saver_log();
    EXPECT_EQ(c->lock(), std::nullopt) << watch_errors();
    const pid_t second = wait_for_saver(3s, first);
    ASSERT_GT(second, 0) << "the unprotected saver was not replaced: " << watch_errors();
    ASSERT_TRUE(within(3s, [&] { return last_start_protected(); })) << fake_saver_log();
    EXPECT_EQ(c->set_active(false), false) << "SetActive(false) ended a lock";
    expect_closed_refused(second);
}

// With no saver chosen there is nothing to lock with: an error, not a
// black screen.
TEST_F(WatchLock, LockWithNoSaverChosenFails) {
    write_settings("1", "600", "");
    start_watch(m_bus->address());
    auto c = client();
    const std::optional<std::string> why = c->lock();
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("SCRNSAVE.EXE"), std::string::npos) << *why;
    EXPECT_TRUE(windows_named("brivel-desktop cover").empty());
}

// A saver that refuses the display before it shows: `lock` fails, it
// does not report a lock that never came.
TEST_F(WatchLock, LockFailsWhenTheSaverNeverShows) {
    m_extra_env["FAKE_SAVER_EXIT"] = "4";
    write_settings("1", "600");
    start_watch(m_bus->address());
    std::string said;
    const std::optional<Exit> end = run_lock(m_bus->address(), said);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited && end->code == 1) << end->describe();
    EXPECT_NE(said.find("not locked"), std::string::npos) << said;
}

// The real saver module: a key after `lock` brings the unlock prompt,
// not the saver's end, though control.ini does not protect it.
TEST_F(WatchLock, ARealSaverLockedAsksForThePassword) {
    write_settings("0", "600", BRIVEL_BLANK_PROGRAM);
    start_watch(m_bus->address());
    std::string said;
    const std::optional<Exit> end = run_lock(m_bus->address(), said);
    ASSERT_TRUE(end && end->exited && end->code == 0) << said;
    const pid_t saver = wait_for_saver(2s);
    ASSERT_GT(saver, 0) << watch_errors();
    std::this_thread::sleep_for(1500ms);  // its first picture
    xdotool({"key", "space"});
    std::optional<Image> shot;
    EXPECT_TRUE(within(5s, [&] {
        shot = screenshot();
        return shot && grey_around_centre(*shot) > 500;
    })) << "no unlock prompt: " << watch_errors();
    EXPECT_EQ(saver_pid(), saver) << "the saver ended on a key: " << watch_errors();
    EXPECT_EQ(windows_named("brivel-desktop cover").size(), 2u);
}

// On a desktop it does not know, xdg-screensaver locks through the old
// name of the service.
TEST_F(WatchLock, XdgScreensaverLockStartsTheSaver) {
    const std::string tool = find_program("xdg-screensaver");
    if (tool.empty()) GTEST_SKIP() << "xdg-screensaver is not installed (setup installs xdg-utils)";
    write_settings("0", "600");
    start_watch(m_bus->address());
    client();
    Environment env = saver_environment(m_dir, m_screen->name());
    env["DBUS_SESSION_BUS_ADDRESS"] = m_bus->address();
    for (const char* name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION"})
        env.erase(name);
    const std::optional<Exit> end = run_tool({tool, "lock"}, env, 10s);
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
    EXPECT_GT(wait_for_saver(3s), 0) << watch_errors();
    ASSERT_TRUE(within(3s, [&] { return fake_saver_log().find("start ") != std::string::npos; }));
    EXPECT_TRUE(last_start_protected()) << fake_saver_log();
}

TEST_F(WatchLock, ActiveAndIdleTimesCount) {
    write_settings("1", "600");
    start_watch(m_bus->address());
    auto c = client();
    ASSERT_TRUE(c->ok());
    EXPECT_EQ(c->active_time(), 0u);
    xdotool({"mousemove", "10", "10"});
    const std::optional<uint32_t> fresh = c->session_idle_time();
    ASSERT_TRUE(fresh);
    EXPECT_LE(*fresh, 1u);
    std::this_thread::sleep_for(2200ms);
    const std::optional<uint32_t> later = c->session_idle_time();
    ASSERT_TRUE(later);
    EXPECT_GE(*later, 2u);
    EXPECT_LE(*later, 4u);
    xdotool({"mousemove", "200", "200"});
    EXPECT_LE(c->session_idle_time().value_or(99), 1u) << "input did not bring the idle time back";

    ASSERT_EQ(c->set_active(true), true);
    ASSERT_GT(wait_for_saver(2s), 0);
    EXPECT_LE(c->active_time().value_or(99), 1u);
    std::this_thread::sleep_for(2200ms);
    const std::optional<uint32_t> active = c->active_time();
    ASSERT_TRUE(active);
    EXPECT_GE(*active, 2u);
    EXPECT_LE(*active, 4u);
    ASSERT_EQ(c->set_active(false), true);
    EXPECT_TRUE(within(3s, [&] { return c->active_time() == 0u; }));
}

// Without logind on the system bus the watcher runs as before, and says
// so once.
TEST_F(WatchLock, WithoutLogindTheWatcherSaysSoOnce) {
    write_settings("1", "600");
    start_watch(m_bus->address());
    ASSERT_EQ(client()->lock(), std::nullopt);
    const std::string said = watch_errors();
    size_t lines = 0;
    for (size_t at = said.find("system bus"); at != std::string::npos; at = said.find("system bus", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << said;
}

class WatchLogind : public WatchLock {
protected:
    void SetUp() override {
        WatchLock::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!LogindMock::available()) GTEST_SKIP() << "python3-dbusmock is not installed (setup installs it)";
        m_logind.emplace(m_dir.path());
        ASSERT_TRUE(m_logind->ok()) << "the stand-in of logind did not start: " << file_text(m_dir.path() / "logind.log");
        m_system_bus = m_logind->address();
    }

    std::optional<LogindMock> m_logind;
};

// The session's Lock: a protected saver, and LockedHint while it runs.
// Unlock, which anyone allowed to manage sessions can send, does not end
// it; only the password does.
TEST_F(WatchLogind, TheSessionsLockStartsAProtectedSaver) {
    write_settings("0", "600");
    start_watch(m_bus->address());
    EXPECT_TRUE(within(3s, [&] { return m_logind->sleep_inhibitors() == 1; })) << watch_errors();
    EXPECT_EQ(m_logind->locked_hint(), false);
    ASSERT_TRUE(m_logind->lock_session());
    const pid_t saver = wait_for_saver(3s);
    ASSERT_GT(saver, 0) << watch_errors();
    ASSERT_TRUE(within(3s, [&] { return last_start_protected(); })) << fake_saver_log();
    EXPECT_TRUE(within(3s, [&] { return m_logind->locked_hint() == true; }));
    ASSERT_TRUE(m_logind->unlock_session());
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(saver_pid(), saver) << "the session's Unlock ended the lock";
    // The password ends it (the test saver's `u`), and the hint with it.
    xdotool({"key", "u"});
    EXPECT_TRUE(within(3s, [&] { return windows_named("brivel-desktop cover").empty(); })) << watch_errors();
    EXPECT_TRUE(within(3s, [&] { return m_logind->locked_hint() == false; }));
}

// Sleep waits for the lock: the inhibitor is held until the saver says it
// is up, then released; after the wake-up a new one is taken. A saver that
// never comes up does not hold sleep past logind's limit.
TEST_F(WatchLogind, SleepWaitsUntilTheSaverCovers) {
    struct Case {
        const char* what;
        bool saver_ready;
    };
    for (const Case c : {Case{"a saver that comes up", true}, Case{"a saver that never says it is up", false}}) {
        SCOPED_TRACE(c.what);
        if (c.saver_ready)
            m_extra_env.erase("FAKE_SAVER_NO_READY");
        else
            m_extra_env["FAKE_SAVER_NO_READY"] = "1";
        write_settings("1", "600");
        start_watch(m_bus->address());
        ASSERT_TRUE(within(3s, [&] { return m_logind->sleep_inhibitors() == 1; })) << watch_errors();
        const auto asked = Clock::now();
        ASSERT_TRUE(m_logind->prepare_for_sleep(true));
        ASSERT_GT(wait_for_saver(3s), 0) << watch_errors();
        if (c.saver_ready) {
            // Released only once the saver said `ready`, which it says
            // after its first picture.
            ASSERT_TRUE(within(4s, [&] { return m_logind->sleep_inhibitors() == 0; })) << watch_errors();
            EXPECT_NE(fake_saver_log().find("start "), std::string::npos);
            EXPECT_TRUE(wait_for_colour(FAKE_SAVER_COLOUR, 1s)) << "released before the saver showed";
        } else {
            std::this_thread::sleep_for(1500ms);
            EXPECT_EQ(m_logind->sleep_inhibitors(), 1) << "released before the saver was up";
            ASSERT_TRUE(within(6s, [&] { return m_logind->sleep_inhibitors() == 0; })) << "sleep is held for good";
            EXPECT_LT(Clock::now() - asked, 6500ms);
        }
        EXPECT_TRUE(last_start_protected()) << fake_saver_log();
        ASSERT_TRUE(m_logind->prepare_for_sleep(false));
        EXPECT_TRUE(within(3s, [&] { return m_logind->sleep_inhibitors() == 1; })) << "no inhibitor after the wake-up";
        TearDownWatcher();
        std::filesystem::remove(m_dir.path() / "fake-saver.log");
    }
}

}  // namespace
}  // namespace e2e
