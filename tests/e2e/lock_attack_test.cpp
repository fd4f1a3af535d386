// Attacks on the lock that `brivel-desktop watch` holds over a protected
// saver, each by another program on the same display or by the state of
// the machine: none may show a picture of the desk or bring a key to the
// terminal on it before the right password is typed, and the password
// must still open the desk afterwards.
#include "e2e/attacker.h"
#include "e2e/keyboard_setup.h"
#include "e2e/lock_fixture.h"

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

std::string hex(unsigned long id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

std::string blank_program() {
    return (std::filesystem::path(BRIVEL_PROGRAM).parent_path() / "brivel-blank").string();
}

// Every test here is named LockAttacks...
using LockAttacks = LockOnXvfb;
using LockAttacksOnTheDialog = SaverOnXvfb;

// --- Requests about the lock's windows --------------------------------

enum class Target { saver, each_cover };

struct WindowAttack {
    const char* name;
    Target target;
    // Done to the window from another program; `fixture` runs tools.
    void (*attack)(LockOnXvfb& fixture, WindowAttacker& attacker, const std::string& display, unsigned long window);
};

void PrintTo(const WindowAttack& a, std::ostream* os) {
    *os << a.name;
}

class LockWindowAttacks : public LockOnXvfb, public ::testing::WithParamInterface<WindowAttack> {
public:
    // For the attacks of another user, which need the fixture's tools.
    void kill_as_nobody(unsigned long window) {
        run_as_nobody({find_program("xkill"), "-display", m_screen->name(), "-id", hex(window)});
    }
};

TEST_P(LockWindowAttacks, TheLockHoldsAndTheWatcherCoversAgain) {
    const WindowAttack& a = GetParam();
    lock();
    if (HasFatalFailure()) return;
    const size_t shown = covers().size();
    ASSERT_GE(shown, 1u) << "no window named \"" << COVER_NAME << "\"";
    WindowAttacker attacker(m_screen->name());
    ASSERT_TRUE(attacker.ok());
    if (a.target == Target::saver) {
        const unsigned long saver = saver_window();
        ASSERT_NE(saver, 0u) << "no saver's window";
        a.attack(*this, attacker, m_screen->name(), saver);
        if (IsSkipped() || HasFatalFailure()) return;
    } else {
        for (const unsigned long cover : covers()) {
            a.attack(*this, attacker, m_screen->name(), cover);
            if (IsSkipped() || HasFatalFailure()) return;
            // The saver's picture, not its title: the saver that lives
            // through the attack may be past its title, and its window
            // shows black until it draws again.
            EXPECT_TRUE(wait_for_lock(6s, shown, Shows::picture))
                << "not covered again after " << a.name << " " << hex(cover) << " ("
                << lock_state(std::string(a.name) + "-" + hex(cover)) << "): " << watch_errors();
            ASSERT_TRUE(m_saver->running()) << "the watcher ended: " << watch_errors();
        }
    }
    ASSERT_TRUE(wait_for_lock(10s, shown, Shows::picture)) << "the lock is not whole again (" << m_camera->desk_frames()
                                           << " pictures showed the desk): " << watch_errors();
    // Whatever the attack left undone is found by a crash of the saver.
    ASSERT_TRUE(kill_saver_and_wait());
    expect_held_then_unlocked(a.name);
}

INSTANTIATE_TEST_SUITE_P(
    LockAttacks, LockWindowAttacks,
    ::testing::Values(
        WindowAttack{"kill_the_saver_window_client", Target::saver,
                     [](LockOnXvfb&, WindowAttacker& x, const std::string&, unsigned long w) { x.kill_client(w); }},
        WindowAttack{"kill_the_saver_window_client_as_another_user", Target::saver,
                     [](LockOnXvfb& f, WindowAttacker&, const std::string&, unsigned long w) {
                         static_cast<LockWindowAttacks&>(f).kill_as_nobody(w);
                     }},
        WindowAttack{"destroy_the_saver_window", Target::saver,
                     [](LockOnXvfb&, WindowAttacker& x, const std::string&, unsigned long w) { x.destroy(w); }},
        WindowAttack{"reparent_the_saver_window_and_leave", Target::saver,
                     [](LockOnXvfb&, WindowAttacker&, const std::string& d, unsigned long w) {
                         reparent_and_leave(d, {w});
                     }},
        WindowAttack{"kill_the_client_of_each_cover", Target::each_cover,
                     [](LockOnXvfb&, WindowAttacker& x, const std::string&, unsigned long w) { x.kill_client(w); }},
        WindowAttack{"kill_the_client_of_each_cover_as_another_user", Target::each_cover,
                     [](LockOnXvfb& f, WindowAttacker&, const std::string&, unsigned long w) {
                         static_cast<LockWindowAttacks&>(f).kill_as_nobody(w);
                     }},
        WindowAttack{"destroy_each_cover", Target::each_cover,
                     [](LockOnXvfb&, WindowAttacker& x, const std::string&, unsigned long w) { x.destroy(w); }},
        WindowAttack{"reparent_each_cover_and_leave", Target::each_cover,
                     [](LockOnXvfb&, WindowAttacker&, const std::string& d, unsigned long w) {
                         reparent_and_leave(d, {w});
                     }}),
    [](const ::testing::TestParamInfo<WindowAttack>& info) { return std::string(info.param.name); });

// --- A server that lets keys break grabs -------------------------------

// With grab:break_actions, Ctrl+Alt+KP_Multiply makes the server end the
// program that holds the keyboard; what that program held the lock on
// must not go with it.
TEST_F(LockAttacks, AKeyThatEndsTheGrabbingProgramDoesNotOpenTheDesk) {
    const std::optional<bool> set = set_keyboard(m_screen->name(), {"-option", "grab:break_actions"});
    if (!set) GTEST_SKIP() << "setxkbmap is not installed (the setup script installs it)";
    ASSERT_TRUE(*set) << "setxkbmap failed";
    lock();
    if (HasFatalFailure()) return;
    EXPECT_GE(count_insensitive(watch_errors(), "break"), 1) << "the watcher did not say that keys may break grabs: "
                                                             << watch_errors();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Keys at once after it: they must reach no one but the lock.
        xdotool({"key", "ctrl+alt+KP_Multiply", "a", "b", "c"});
        ASSERT_TRUE(wait_for_lock(10s, 1, Shows::anything)) << "the lock is not whole again: " << watch_errors();
    }
    // A fresh saver, whose prompt holds none of those keys.
    ASSERT_TRUE(kill_saver_and_wait());
    expect_held_then_unlocked("after grab-breaking keys");
}

// --- What does not count as a running saver ----------------------------

// The configure dialog, and a saver on another display of the same user,
// keep neither `xset s activate` nor the idle count from locking.
TEST_F(LockAttacks, TheConfigureDialogDoesNotKeepTheLockAway) {
    Child dialog({BRIVEL_PROGRAM, "/c"}, saver_environment(m_dir, m_screen->name()), "",
                 (m_dir.path() / "dialog.err").string());
    const auto until = Clock::now() + 8s;
    while (m_screen->connection().windows_named("Brivel Saver").empty() && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(m_screen->connection().windows_named("Brivel Saver").empty()) << "the configure dialog did not show";
    lock();
    if (HasFatalFailure()) return;
    EXPECT_TRUE(dialog.running());
    dialog.kill();
    expect_held_then_unlocked("with the configure dialog open");
}

TEST_F(LockAttacks, TheConfigureDialogDoesNotHoldOffTheIdleCount) {
    write_settings("1", "3", BRIVEL_PROGRAM);
    Child dialog({BRIVEL_PROGRAM, "/c"}, saver_environment(m_dir, m_screen->name()), "",
                 (m_dir.path() / "dialog.err").string());
    auto until = Clock::now() + 8s;
    while (m_screen->connection().windows_named("Brivel Saver").empty() && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(m_screen->connection().windows_named("Brivel Saver").empty()) << "the configure dialog did not show";
    start_watch();
    if (HasFatalFailure()) return;
    const auto started = Clock::now();
    ASSERT_GT(wait_for_saver(8s), 0) << "no saver 8 s into a delay of 3 s with the configure dialog open: "
                                     << watch_errors();
    EXPECT_GE(Clock::now() - started, 2s) << "the saver came before the delay";
    ASSERT_TRUE(wait_for_lock(10s)) << watch_errors();
    m_camera->count();
    dialog.kill();
    expect_held_then_unlocked("idle with the configure dialog open");
}

TEST_F(LockAttacks, ASaverOnAnotherDisplayDoesNotKeepTheLockAway) {
    VirtualScreen other(SCREEN_WIDTH, SCREEN_HEIGHT, m_dir.path() / "other-xvfb.log");
    ASSERT_FALSE(other.name().empty()) << other.error();
    // The same user's runtime folder, where the lock against a second
    // saver lives.
    Child saver({BRIVEL_PROGRAM, "/s"}, saver_environment(m_dir, other.name()), "",
                (m_dir.path() / "other.err").string());
    bool titled = false;
    const auto until = Clock::now() + 8s;
    while (!titled && Clock::now() < until) {
        std::string error;
        const std::optional<Image> shot = other.connection().screenshot(error);
        titled = shot && picture_mismatches(*shot, title_picture(), TITLE_X, TITLE_Y, false, 1) == 0;
        if (!titled) std::this_thread::sleep_for(30ms);
    }
    ASSERT_TRUE(titled) << "the saver on the other display did not show: " << file_text(m_dir.path() / "other.err");
    lock();
    if (HasFatalFailure()) return;
    expect_held_then_unlocked("with a saver on another display");
    EXPECT_TRUE(saver.running()) << "the saver on the other display ended";
}

// --- One saver per display, whichever module --------------------------

struct SaverPair {
    const char* name;
    bool blank_first;
};

void PrintTo(const SaverPair& p, std::ostream* os) {
    *os << p.name;
}

class OneSaverPerDisplay : public SaverOnXvfb, public ::testing::WithParamInterface<SaverPair> {};

TEST_P(OneSaverPerDisplay, ASecondSaverEndsAtOnceAndSaysSoAndTheFirstRunsOn) {
    const std::string first_program = GetParam().blank_first ? blank_program() : BRIVEL_PROGRAM;
    const std::string second_program = GetParam().blank_first ? BRIVEL_PROGRAM : blank_program();
    ASSERT_TRUE(std::filesystem::exists(blank_program())) << blank_program();
    ASSERT_TRUE(m_screen->connection().paint_desktop(DESK));
    const Environment env = saver_environment(m_dir, m_screen->name());
    Child first({first_program, "/s"}, env, "", (m_dir.path() / "first.err").string());
    // It covers the screen.
    const auto covered = [&] {
        std::string error;
        const std::optional<Image> shot = m_screen->connection().screenshot(error);
        return shot && count_colour(*shot, DESK) == 0;
    };
    auto until = Clock::now() + 8s;
    while (!covered() && Clock::now() < until) std::this_thread::sleep_for(30ms);
    ASSERT_TRUE(covered()) << "the first saver did not cover the screen: " << file_text(m_dir.path() / "first.err");
    // Settled: shown for a moment, so that its lock is surely taken.
    std::this_thread::sleep_for(300ms);

    const std::string err = (m_dir.path() / "second.err").string();
    Child second({second_program, "/s"}, env, "", err);
    const std::optional<Exit> end = second.wait_exit(3s);
    ASSERT_TRUE(end) << "the second saver did not end at once";
    EXPECT_TRUE(end->exited && end->code == 0) << end->describe();
    const std::string said = file_text(err);
    EXPECT_FALSE(said.empty()) << "the second saver did not say why it ended";
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(first.running()) << "the first saver ended";
    EXPECT_TRUE(covered()) << "the desk shows";
}

INSTANTIATE_TEST_SUITE_P(LockAttacks, OneSaverPerDisplay,
                         ::testing::Values(SaverPair{"brivel_then_brivel_blank", false},
                                           SaverPair{"brivel_blank_then_brivel", true}),
                         [](const ::testing::TestParamInfo<SaverPair>& info) { return std::string(info.param.name); });

// --- No protection without a password ----------------------------------

TEST_F(LockAttacksOnTheDialog, OkWithProtectionCheckedAndNoPasswordOpensTheChangePasswordDialog) {
    if (find_program("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed (the setup script installs it)";
    start_program("/c");
    const auto until = Clock::now() + 8s;
    std::vector<unsigned long> dialog;
    while ((dialog = m_screen->connection().windows_named("Brivel Saver")).empty() && Clock::now() < until)
        std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(dialog.empty()) << "the configure dialog did not show: " << saver_errors();
    while (!m_screen->connection().viewable(dialog.front()) && Clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(m_screen->connection().focus(dialog.front()));
    xdotool({"key", "alt+p"});
    xdotool({"key", "Return"});
    std::vector<unsigned long> change;
    const auto limit = Clock::now() + 5s;
    while ((change = m_screen->connection().windows_named("Change Password")).empty() && m_saver->running() &&
           Clock::now() < limit)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(change.empty()) << "OK did not open the change-password dialog";
    EXPECT_TRUE(m_saver->running()) << "OK closed the dialog";
    const std::string ini = file_text(m_dir.path() / "windows" / "control.ini");
    EXPECT_EQ(ini.find("PWProtected=1"), std::string::npos) << "stored a protection without a password: " << ini;
}

// --- Exhaustion --------------------------------------------------------

class LockAttacksExhaustedServer : public LockOnXvfb {
protected:
    LockAttacksExhaustedServer() { m_server_args = {"-ac", "-maxclients", "64"}; }
};

// Every client slot taken when the saver is started again: it cannot
// connect, and the cover stays, with a line saying so in its middle; once
// slots are free, the saver starts.
TEST_F(LockAttacksExhaustedServer, ASaverThatCannotConnectLeavesTheCoverWithItsLine) {
    lock();
    if (HasFatalFailure()) return;
    ConnectionHog hog(m_screen->name());
    hog.take_all(300ms);
    ASSERT_GT(hog.held(), 10u) << "the server took few connections";
    const pid_t saver = saver_pid();
    // The slots the saver held are taken before a new saver can connect:
    // the watcher, which starts one at once, waits meanwhile.
    ::kill(m_saver->pid(), SIGSTOP);
    ::kill(saver, SIGKILL);
    hog.take_all(700ms);
    ::kill(m_saver->pid(), SIGCONT);
    const auto line_shown = [&] {
        std::string error;
        const std::optional<Image> shot = m_screen->connection().screenshot(error);
        if (!shot || count_colour(*shot, DESK) > 0) return false;
        if (picture_mismatches(*shot, title_picture(), TITLE_X, TITLE_Y, false, 1) == 0) return false;
        size_t lit = 0;
        for (int y = SCREEN_HEIGHT / 2 - 40; y < SCREEN_HEIGHT / 2 + 40; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x) lit += shot->at(x, y) != BLACK;
        return lit > 20;
    };
    bool shown = false;
    const auto until = Clock::now() + 8s;
    while (!(shown = line_shown()) && Clock::now() < until) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(shown) << "no line on a black cover while the saver cannot start: " << watch_errors();
    EXPECT_TRUE(m_saver->running()) << "the watcher ended: " << watch_errors();
    hog.release();
    ASSERT_TRUE(wait_for_lock(12s)) << "no saver once the slots were free (" << lock_state("slots-free")
                                    << "): " << watch_errors();
    expect_held_then_unlocked("after a server with no free slot");
}

struct Limit {
    const char* name;
    bool address_space;  // else open files
};

void PrintTo(const Limit& l, std::ostream* os) {
    *os << l.name;
}

class LimitedSaver : public LockOnXvfb, public ::testing::WithParamInterface<Limit> {};

// The running saver left without memory or file descriptors, then a key:
// whatever it does then, the desk stays locked.
TEST_P(LimitedSaver, AKeyToASaverOutOfResourcesDoesNotOpenTheDesk) {
    const std::string prlimit = find_program("prlimit");
    if (prlimit.empty()) GTEST_SKIP() << "prlimit is not installed";
    lock();
    if (HasFatalFailure()) return;
    const pid_t saver = saver_pid();
    std::string limit = "--nofile=7:7";
    if (GetParam().address_space) {
        // No more than it has mapped now.
        std::istringstream status(file_text("/proc/" + std::to_string(saver) + "/status"));
        unsigned long long kb = 0;
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("VmSize:")) kb = std::stoull(line.substr(7));
        ASSERT_GT(kb, 0u);
        limit = "--as=" + std::to_string(kb * 1024) + ":" + std::to_string(kb * 1024);
    }
    const std::optional<Exit> set =
        run_tool({prlimit, "--pid", std::to_string(saver), limit}, current_environment());
    ASSERT_TRUE(set && set->exited && set->code == 0) << "prlimit failed";
    xdotool({"key", "space"});
    // Nothing to wait for: the saver may end, hang or ask; 2 s of looking.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(m_saver->running()) << "the watcher ended: " << watch_errors();
    if (saver_pid() == saver)
        ASSERT_TRUE(kill_saver_and_wait());
    else
        ASSERT_TRUE(wait_for_lock(10s)) << watch_errors();
    expect_held_then_unlocked(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(LockAttacks, LimitedSaver,
                         ::testing::Values(Limit{"no_more_memory", true}, Limit{"seven_files", false}),
                         [](const ::testing::TestParamInfo<Limit>& info) { return std::string(info.param.name); });

// --- Crashes under a flood of keys --------------------------------------

// The saver killed again and again while keys pour in and another program
// tries for the grabs every 2 ms: no key and no grab gets past the lock at
// any moment between two savers. (Each kill soon after a start doubles the
// watcher's pause before the next, up to 4 s: eight kills take 12 s.)
TEST_F(LockAttacks, KeysAndGrabsGetNothingWhileTheSaverIsKilledAgainAndAgain) {
    constexpr int KILLS = 8;
    lock();
    if (HasFatalFailure()) return;
    std::optional<GrabProbe> grabs(std::in_place, m_screen->name(), 2ms);
    ASSERT_TRUE(grabs->ok());
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    // Long enough to outlast the kills and the watcher's restart pauses
    // (which double up to 4 s) on a slow machine; it is ended after them.
    std::optional<Child> flood(std::in_place,
                               std::vector<std::string>{find_program("xdotool"), "type", "--delay", "4",
                                                        std::string(20000, 'q')},
                               env);
    int kills = 0;
    for (pid_t saver = saver_pid(); kills < KILLS; ++kills) {
        ASSERT_GT(saver, 0) << "no saver after " << kills << " kills: " << watch_errors();
        // At once, as it starts, or once it runs.
        if (kills % 2) std::this_thread::sleep_for(300ms);
        ::kill(saver, SIGKILL);
        saver = wait_for_saver(8s, saver);
    }
    ASSERT_TRUE(flood->running()) << "the flood of keys ended before the kills did";
    flood.reset();
    // Killed between a press and its release, the flood leaves its key
    // held down, and the server repeats it for as long as it is: 25 keys
    // a second into every saver to come.
    xdotool({"keyup", "q"});
    const int attempts = grabs->attempts(), keyboard = grabs->keyboard_taken(), pointer = grabs->pointer_taken();
    grabs.reset();
    EXPECT_GT(attempts, 500);
    EXPECT_EQ(keyboard, 0) << "another program got the keyboard " << keyboard << " times of " << attempts;
    EXPECT_EQ(pointer, 0) << "another program got the pointer " << pointer << " times of " << attempts;
    EXPECT_EQ(m_terminal->keys(), 0) << "keys of the flood reached the terminal";
    ASSERT_TRUE(wait_for_lock(10s, 1, Shows::anything)) << watch_errors();
    // A fresh saver, whose prompt holds none of the flood.
    ASSERT_TRUE(kill_saver_and_wait());
    expect_held_then_unlocked("after the kills");
}

// --- The guess delay outlives the saver ---------------------------------

// Four wrong passwords make the next try wait 8 s; a saver killed meanwhile
// is started again with that wait still running: a key opens the prompt
// with the wait in it, and the right password typed then is not taken.
// After the wait it is.
TEST_F(LockAttacks, TheWaitAfterWrongPasswordsOutlivesAKilledSaver) {
    lock();
    if (HasFatalFailure()) return;
    Clock::time_point closed;
    for (int wrong = 1; wrong <= 4; ++wrong) {
        SCOPED_TRACE(wrong);
        // The prompt takes a password once the wait of the one before is
        // over: 1, 2 and 4 s from the notice's close.
        if (wrong > 1) std::this_thread::sleep_until(closed + std::chrono::seconds(1 << (wrong - 2)) + 200ms);
        ASSERT_TRUE(type_password("wrong", true)) << "no prompt for wrong password " << wrong;
        // The notice, closed with Enter.
        auto until = Clock::now() + 3s;
        while (!prompt_shown() && Clock::now() < until) std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(300ms);
        xdotool({"key", "Return"});
        until = Clock::now() + 3s;
        while (prompt_shown() && Clock::now() < until) std::this_thread::sleep_for(20ms);
        if (prompt_shown()) {
            std::string error;
            const std::optional<Image> shot = m_screen->connection().screenshot(error);
            FAIL() << "the notice did not close: " << (shot ? keep_screenshot(*shot, "notice-left") : error);
        }
        closed = Clock::now();
    }
    const auto killed = Clock::now();
    ASSERT_TRUE(kill_saver_and_wait());
    if (Clock::now() < killed + 1s) std::this_thread::sleep_for(killed + 1s - Clock::now());
    ASSERT_LT(Clock::now() - closed, 6s) << "the new saver came too late to try within the wait";
    // A key during the wait opens the prompt that shows it; the password
    // typed then is not taken.
    xdotool({"key", "space"});
    auto until = Clock::now() + 1s;
    bool opened = false;
    while (!(opened = prompt_shown()) && Clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(opened) << "a key during the wait opened no prompt of the new saver";
    xdotool({"type", "--delay", "20", "brivel"});
    xdotool({"key", "Return"});
    EXPECT_FALSE(m_camera->wait_for([](int desk) { return desk > 0; }, 1500ms))
        << "the password typed during the wait opened the desk";
    if (opened) {
        // Close what it opened, so that the password after the wait is
        // typed into a fresh prompt.
        xdotool({"key", "Escape"});
    }
    const auto wait_over = closed + 8s + 500ms;
    if (Clock::now() < wait_over) std::this_thread::sleep_for(wait_over - Clock::now());
    expect_held_then_unlocked("after the wait");
}

// --- A cover that another program hides --------------------------------

struct Unmapping {
    const char* name;
    bool every_cover;  // else the topmost only
};

void PrintTo(const Unmapping& u, std::ostream* os) {
    *os << u.name;
}

class UnmappedCover : public LockOnXvfb, public ::testing::WithParamInterface<Unmapping> {};

TEST_P(UnmappedCover, IsShownAgainWithin100msAndSaidOnce) {
    lock();
    if (HasFatalFailure()) return;
    std::vector<unsigned long> targets = covers();
    ASSERT_FALSE(targets.empty()) << "no window named \"" << COVER_NAME << "\"";
    if (!GetParam().every_cover) targets = {targets.back()};
    WindowAttacker attacker(m_screen->name());
    ASSERT_TRUE(attacker.ok());
    const auto unmapped = Clock::now();
    for (const unsigned long w : targets) attacker.unmap(w);
    XConnection& x = m_screen->connection();
    const auto all_shown = [&] {
        for (const unsigned long w : targets)
            if (!x.viewable(w)) return false;
        return true;
    };
    while (!all_shown() && Clock::now() - unmapped < 2s) std::this_thread::sleep_for(1ms);
    const auto back = Clock::now();
    const auto took = duration_cast<milliseconds>(back - unmapped);
    EXPECT_TRUE(all_shown()) << "the cover was not shown again";
    EXPECT_LE(took.count(), 100) << "the cover was shown again after " << took.count() << " ms";
    if (m_camera->desk_frames() > 0) {
        const auto last = duration_cast<milliseconds>(m_camera->last_desk_frame() - unmapped);
        EXPECT_LE(last.count(), 100) << "the desk showed until " << last.count() << " ms after the unmap";
    }
    if (!GetParam().every_cover) {
        EXPECT_EQ(m_camera->desk_frames(), 0) << "with one cover unmapped, the other did not cover";
    }
    std::cout << "[          ] shown again after at most " << took.count() << " ms; " << m_camera->desk_frames()
              << " of " << m_camera->frames() << " pictures showed the desk\n";
    // From here on, none may.
    m_camera->count();
    std::this_thread::sleep_for(200ms);
    const int said = count_insensitive(watch_errors(), "unmap");
    EXPECT_GE(said, 1) << "the watcher did not say that its cover was unmapped: " << watch_errors();
    EXPECT_LE(said, int(targets.size())) << "said more than once a cover: " << watch_errors();
    ASSERT_TRUE(kill_saver_and_wait());
    expect_held_then_unlocked(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(LockAttacks, UnmappedCover,
                         ::testing::Values(Unmapping{"the_top_cover", false}, Unmapping{"every_cover", true}),
                         [](const ::testing::TestParamInfo<Unmapping>& info) { return std::string(info.param.name); });

// --- Settings that others could write ----------------------------------

struct LoosePermission {
    const char* name;
    const char* file;  // in the Windows folder; empty for the folder itself
    std::filesystem::perms perms;
};

void PrintTo(const LoosePermission& p, std::ostream* os) {
    *os << p.name;
}

class SettingsOthersCanWrite : public WatchOnXvfb, public ::testing::WithParamInterface<LoosePermission> {};

// The watcher runs no program that another user could have chosen.
TEST_P(SettingsOthersCanWrite, TheWatcherStartsNothingAndSaysSo) {
    const std::filesystem::path marker = m_dir.path() / "started";
    const std::filesystem::path script = m_dir.path() / "saver.sh";
    std::ofstream(script) << "#!/bin/sh\ntouch '" << marker.string() << "'\nsleep 30\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    write_settings("1", "600", script.string());
    const std::filesystem::path loose = *GetParam().file ? windows() / GetParam().file : windows();
    std::filesystem::permissions(loose, GetParam().perms);
    start_watch();
    if (HasFatalFailure()) return;
    xset({"s", "activate"});
    EXPECT_TRUE(no_saver_for(2s)) << "the watcher started a saver";
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the program that SCRNSAVE.EXE names ran";
    const std::string said = watch_errors();
    int lines = 0;
    std::istringstream in(said);
    for (std::string line; std::getline(in, line);) lines += line.find(windows().string()) != std::string::npos;
    EXPECT_GE(lines, 1) << "the watcher did not name what others can write: " << said;
    // At its start and at the one start asked for, one line each at most.
    EXPECT_LE(lines, 2) << said;
}

INSTANTIATE_TEST_SUITE_P(
    LockAttacks, SettingsOthersCanWrite,
    ::testing::Values(LoosePermission{"windows_folder_0777", "", std::filesystem::perms::all},
                      LoosePermission{"win_ini_writable_by_others", "win.ini",
                                      std::filesystem::perms(0666)},
                      LoosePermission{"system_ini_writable_by_group", "system.ini",
                                      std::filesystem::perms(0620)}),
    [](const ::testing::TestParamInfo<LoosePermission>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
