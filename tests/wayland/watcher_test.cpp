// `brivel-desktop watch` under sway with the real saver: it starts the
// saver after the idle delay as a lock over every output, starts it again
// after the next idle once input ended it, holds it off while a program on
// the session bus inhibits it, keeps the screen locked when a protected
// saver is killed (the next one takes the lock over, asks for the
// password, and keeps the wait after a wrong one), and does not start
// again and again a saver that says it cannot lock.
#include "e2e/watch_fixture.h"
#include "wayland/saver_fixture.h"

#include <signal.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace wayland {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int DELAY_SECONDS = 2;
constexpr std::chrono::seconds DELAY{DELAY_SECONDS};

// One variable of a running process's environment; empty when it has none.
std::string environment_of(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    for (std::string entry; std::getline(in, entry, '\0');)
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    return {};
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class WatcherOnSway : public SaverOnSway {
protected:
    // Waits for the saver the watcher starts (other than `not_this`) and
    // for its title on HEADLESS-1; its pid, or 0 after a failure.
    pid_t wait_for_saver_shown(std::chrono::milliseconds limit, pid_t not_this = 0) {
        const pid_t saver = wait_for_watched_saver(limit, not_this);
        if (saver == 0) {
            ADD_FAILURE() << "the watcher started no saver within " << limit.count()
                          << " ms; it said: " << watcher_errors();
            return 0;
        }
        return wait_for_title() ? saver : 0;
    }

    // Whether the watcher starts no saver for `span`.
    bool no_saver_for(std::chrono::milliseconds span) {
        const auto until = Clock::now() + span;
        while (Clock::now() < until) {
            if (watched_saver() != 0) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
};

TEST_F(WatcherOnSway, StartsTheSaverAfterTheDelayOverEveryOutputAndAgainAfterInputEndedIt) {
    const std::string second = add_second_output();
    ASSERT_FALSE(second.empty());
    const Clock::time_point started = Clock::now();
    start_watcher(DELAY_SECONDS);
    const pid_t first = wait_for_saver_shown(DELAY + 5s);
    ASSERT_GT(first, 0);
    EXPECT_GE(Clock::now() - started, DELAY - 100ms) << "the saver started before the idle delay";
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}));
    // A key ends the unprotected saver, and the lock with it.
    ASSERT_TRUE(m_input->key("a"));
    ASSERT_TRUE(wait_no_watched_saver(3s)) << "a key did not end the saver; the watcher said: " << watcher_errors();
    const Clock::time_point ended = Clock::now();
    ASSERT_TRUE(wait_desktop()) << "the desktop did not come back";
    // The count starts anew from the input.
    const pid_t next = wait_for_saver_shown(DELAY + 5s, first);
    ASSERT_GT(next, 0) << "no saver after the next idle";
    EXPECT_GE(Clock::now() - ended, DELAY - 100ms) << "the next saver did not wait for the delay";
    EXPECT_TRUE(wait_covered({"HEADLESS-1", second}));
    EXPECT_TRUE(m_watcher->running()) << watcher_errors();
}

// How an inhibit over org.freedesktop.ScreenSaver ends.
enum class InhibitEnd { UNINHIBIT, HOLDER_LEAVES };
const char* name_of(InhibitEnd end) {
    return end == InhibitEnd::UNINHIBIT ? "UnInhibit" : "HolderLeavesTheBus";
}
void PrintTo(InhibitEnd end, std::ostream* os) {
    *os << name_of(end);
}

class InhibitOnSway : public WatcherOnSway, public ::testing::WithParamInterface<InhibitEnd> {};

TEST_P(InhibitOnSway, HoldsTheSaverOffPastTheDelayAndItsEndLetsItStart) {
    if (e2e::find_program("dbus-daemon").empty()) GTEST_SKIP() << "dbus-daemon is not installed (setup installs it)";
    e2e::SessionBus bus(m_dir.path());
    ASSERT_FALSE(bus.address().empty()) << "the session bus did not start";
    start_watcher(DELAY_SECONDS, true, {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    // The holder stays on the bus for as long as it lives.
    auto holder = std::make_unique<e2e::ScreenSaverClient>(bus.address());
    ASSERT_TRUE(holder->ok());
    const auto until = Clock::now() + 3s;
    while (!holder->get_active() && Clock::now() < until) std::this_thread::sleep_for(20ms);
    const std::optional<uint32_t> cookie = holder->inhibit("a video player", "playing a film");
    ASSERT_TRUE(cookie) << "the watcher took no inhibit: " << watcher_errors();
    EXPECT_TRUE(no_saver_for(DELAY + 2s)) << "the saver started while inhibited";
    ASSERT_TRUE(wait_desktop(0ms));
    if (GetParam() == InhibitEnd::UNINHIBIT)
        ASSERT_TRUE(holder->uninhibit(*cookie));
    else
        holder.reset();
    ASSERT_GT(wait_for_saver_shown(DELAY + 3s), 0) << "the saver did not start after the inhibit ended";
    EXPECT_TRUE(wait_covered({"HEADLESS-1"}));
}

INSTANTIATE_TEST_SUITE_P(Bus, InhibitOnSway, ::testing::Values(InhibitEnd::UNINHIBIT, InhibitEnd::HOLDER_LEAVES),
                         [](const auto& info) { return std::string(name_of(info.param)); });

// A protected saver killed outright, after this many wrong passwords: the
// outputs stay covered, the watcher's next saver takes the lock over with
// the count of wrong passwords and what is left of the wait, refuses a try
// before the wait is over, and the right password opens the desk.
class KilledWatchedSaver : public WatcherOnSway, public ::testing::WithParamInterface<int> {
protected:
    // Types a wrong password into a prompt it opens; the time the notice
    // showed (the saver reports the guess before it shows the notice).
    std::optional<Clock::time_point> guess_wrong() {
        if (!open_prompt()) return std::nullopt;
        if (!m_input->type("wrong") || !m_input->key("Return")) return std::nullopt;
        if (!wait_for_screen([](const Image& shot) { return shows(shot, notice_screen()); })) {
            ADD_FAILURE() << "no notice of a wrong password; the watcher said: " << watcher_errors();
            return std::nullopt;
        }
        return Clock::now();
    }
};

TEST_P(KilledWatchedSaver, TheNextSaverTakesTheLockOverAndKeepsTheWait) {
    const int wrong = GetParam();
    protect();
    const std::string second = add_second_output();
    ASSERT_FALSE(second.empty());
    start_watcher(DELAY_SECONDS);
    const pid_t first = wait_for_saver_shown(DELAY + 5s);
    ASSERT_GT(first, 0);
    // The wait after the n-th wrong password: 1, 2, 4 ... s from its report.
    Clock::time_point last_guess{};
    std::chrono::milliseconds wait{0};
    for (int i = 1; i <= wrong; ++i) {
        if (i > 1) {
            // Return closes the notice and the prompt; the saver's own wait
            // runs from then.
            ASSERT_TRUE(m_input->key("Return"));
            std::this_thread::sleep_for(wait + 200ms);
        }
        const std::optional<Clock::time_point> at = guess_wrong();
        ASSERT_TRUE(at);
        last_guess = *at;
        wait = std::chrono::seconds(1 << (i - 1));
    }
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms)) << "the killed saver's outputs showed the desktop";
    const pid_t next = wait_for_watched_saver(5s, first);
    ASSERT_GT(next, 0) << "the watcher did not start the saver again; it said: " << watcher_errors();
    EXPECT_EQ(environment_of(next, "BRIVEL_LOCK_TRIES"), std::to_string(wrong));
    ASSERT_TRUE(wait_for_title()) << "the next saver did not take the lock over";
    ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
    if (wrong > 0) {
        // A key within what is left of the wait opens the prompt with the
        // wait in it, which takes no password: the right one typed there
        // ends nothing.
        ASSERT_LT(Clock::now() + 800ms, last_guess + wait) << "too slow to try within the wait";
        ASSERT_TRUE(m_input->key("space"));
        std::this_thread::sleep_for(150ms);
        ASSERT_TRUE(m_input->type("brivel"));
        ASSERT_TRUE(m_input->key("Return"));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(watched_saver(), next) << "the next saver took a password before the wait was over";
        ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
        ASSERT_TRUE(m_input->key("Escape"));
        std::this_thread::sleep_until(last_guess + wait + 200ms);
    } else {
        // Its first input asks for the password; a wrong one keeps the lock.
        ASSERT_TRUE(guess_wrong());
        ASSERT_TRUE(m_input->key("Return"));
        const Clock::time_point closed = Clock::now();
        EXPECT_EQ(watched_saver(), next) << "a wrong password ended the saver";
        ASSERT_TRUE(wait_covered({"HEADLESS-1", second}, 0ms));
        std::this_thread::sleep_until(closed + 1200ms);
    }
    unlock();
    EXPECT_TRUE(wait_no_watched_saver(3s)) << "the right password did not end the saver";
    EXPECT_TRUE(wait_desktop()) << "the right password did not open the desk; the watcher said: " << watcher_errors();
    EXPECT_TRUE(m_watcher->running()) << watcher_errors();
}

INSTANTIATE_TEST_SUITE_P(WrongPasswords, KilledWatchedSaver, ::testing::Values(0, 2),
                         [](const auto& info) { return std::to_string(info.param) + "Wrong"; });

// A protected saver that ends with exit code 4 before `ready` cannot lock
// here: the watcher says so once and starts it again only after input and
// another idle delay, never in a loop. The test saver stands in for it
// (the real one locks under this sway).
TEST_F(WatcherOnSway, ASaverThatCannotLockIsNotStartedAgainInALoop) {
    const std::filesystem::path log = m_dir.path() / "fake-saver.log";
    std::filesystem::create_directories(m_dir.path() / "windows");
    std::ofstream(m_dir.path() / "windows" / "control.ini") << "[Screen Saver.Fake Locked Saver]\nPWProtected=1\n";
    start_watcher(DELAY_SECONDS, true, {{"FAKE_SAVER_EXIT", "4"}, {"FAKE_SAVER_LOG", log.string()}},
                  BRIVEL_FAKE_SAVER);
    const auto starts = [&] { return occurrences(e2e::file_text(log), "start "); };
    const auto said = [&] { return occurrences(watcher_errors(), "cannot lock the screen"); };
    auto until = Clock::now() + DELAY + 5s;
    while (starts() == 0 && Clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(starts(), 1u) << "the watcher did not start the saver; it said: " << watcher_errors();
    // Three delays with no input: no other start.
    std::this_thread::sleep_for(3 * DELAY);
    EXPECT_EQ(starts(), 1u) << "started again without input; the watcher said: " << watcher_errors();
    EXPECT_EQ(said(), 1u) << watcher_errors();
    EXPECT_TRUE(wait_desktop(0ms)) << "the refused lock left something on the screen";
    // Input, then another delay: tried once more, and not said again.
    ASSERT_TRUE(m_input->move(5, 5));
    until = Clock::now() + DELAY + 5s;
    while (starts() < 2 && Clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(starts(), 2u) << "not tried again after input and the next idle; the watcher said: "
                            << watcher_errors();
    EXPECT_EQ(said(), 1u) << watcher_errors();
    EXPECT_TRUE(m_watcher->running()) << watcher_errors();
}

}  // namespace
}  // namespace wayland
