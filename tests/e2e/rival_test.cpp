// Another locker on the same display, which raises its window over ours
// whenever it is covered (as a locker started at the same idle timeout
// does): after a few raises the watcher, and a saver run alone, stop
// raising theirs, say so once, and stay mapped beneath it, so that the
// desk shows at no time; when it goes, ours is on top again and the grabs
// are ours, and the password still opens the desk.
#include "e2e/attacker.h"
#include "e2e/lock_fixture.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* RIVAL_NAMED = "(\"rival locker\", WM_CLASS \"rival\", \"Rival\")";

template <class Test>
bool wait_until(Test test, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!test()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// How often the rival finds itself covered over `span`, from a moment
// after the fight should have ended.
int covered_over(const RaisingRival& rival, std::chrono::milliseconds span) {
    std::this_thread::sleep_for(300ms);
    const int before = rival.covered();
    std::this_thread::sleep_for(span);
    return rival.covered() - before;
}

// The voluntary context switches of every thread of a process: how often
// it woke up.
long wakeups(pid_t pid) {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        std::string key;
        long value = 0;
        while (status >> key)
            if (key == "voluntary_ctxt_switches:" && status >> value) total += value;
    }
    return total;
}

// Whether `refused` is what this connection is told of both grabs: the
// grabs are another's.
bool grabs_held_elsewhere(XConnection& x) {
    int refused = 0;
    const bool keyboard = x.grab_keyboard(refused);
    const bool pointer = x.grab_pointer(refused);
    x.release_grabs();
    return !keyboard && !pointer;
}

struct RivalCase {
    const char* name;
    bool grabs_first;  // the rival holds the grabs before the lock comes
};

void PrintTo(const RivalCase& c, std::ostream* os) {
    *os << c.name;
}

// The lock with another locker on its display.
class LockBesideAnother : public LockOnXvfb {
protected:
    bool said(const std::string& text) const { return watch_errors().find(text) != std::string::npos; }
    unsigned long top_window() {
        const std::vector<XWindowInfo> shown = m_screen->connection().shown_windows();
        return shown.empty() ? 0 : shown.back().id;
    }
};

class LockBesideARival : public LockBesideAnother, public ::testing::WithParamInterface<RivalCase> {};
using LockBesideARealLocker = LockBesideAnother;

using SaverBesideARival = SaverOnXvfb;

}  // namespace

TEST_P(LockBesideARival, TheWatcherGivesWayAndCoversAgainWhenTheRivalGoes) {
    const RivalCase& c = GetParam();
    constexpr const char* GIVES_WAY = "keeps coming over the watcher's cover; the cover stays beneath it";
    std::optional<RaisingRival> rival;
    if (c.grabs_first) {
        start_watch();
        if (HasFatalFailure()) return;
        rival.emplace(m_screen->name(), true);
        ASSERT_TRUE(rival->ok() && rival->grabbed());
        ASSERT_TRUE(m_camera->wait_for([](int desk) { return desk == 0; }, 2s));
        m_camera->count();
        xset({"s", "activate"});
        ASSERT_GT(wait_for_saver(3s), 0) << "xset s activate started no saver: " << watch_errors();
    } else {
        lock();
        if (HasFatalFailure()) return;
        rival.emplace(m_screen->name(), false);
        ASSERT_TRUE(rival->ok());
    }
    ASSERT_TRUE(wait_until([&] { return said(GIVES_WAY); }, 3s)) << watch_errors();
    // The fight is over: nothing comes over the rival any more, and the
    // watcher wakes no more than its checks of the grabs make it (each
    // round trip to the server is a wait: some 50 a second while it holds
    // them, about as many while it asks four times a second for those the
    // rival holds, where asking every 10 ms made it near 500).
    const long woken = wakeups(m_saver->pid());
    EXPECT_EQ(covered_over(*rival, 3s), 0) << "the watcher went on raising its cover: " << watch_errors();
    const long woken_in_3s = wakeups(m_saver->pid()) - woken;
    std::cout << "[          ] the watcher woke " << woken_in_3s << " times in 3.3 s\n";
    EXPECT_LT(woken_in_3s, 500);
    EXPECT_EQ(count_insensitive(watch_errors(), GIVES_WAY), 1) << watch_errors();
    EXPECT_TRUE(said(RIVAL_NAMED)) << watch_errors();
    if (c.grabs_first) {
        EXPECT_TRUE(said("another program holds the keyboard and the pointer; the watcher takes them as soon as"))
            << watch_errors();
        EXPECT_EQ(count_insensitive(watch_errors(), "another program holds"), 1) << watch_errors();
    }
    // Both covers stay mapped beneath it.
    EXPECT_EQ(covers().size(), 2u) << lock_state(std::string(c.name) + "-beneath");
    EXPECT_EQ(top_window(), rival->window());

    rival->leave();
    const std::vector<unsigned long> two = covers();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(wait_until([&] { return top_window() == two.back() || top_window() == two.front(); }, 1s))
        << lock_state(std::string(c.name) + "-after");
    EXPECT_TRUE(wait_for_lock(5s, 2, Shows::picture)) << lock_state(std::string(c.name) + "-after") << watch_errors();
    EXPECT_TRUE(wait_until([&] { return grabs_held_elsewhere(m_screen->connection()); }, 1s));
    if (c.grabs_first) {
        EXPECT_TRUE(said("the keyboard and the pointer are the watcher's now")) << watch_errors();
    }
    // A window mapped over the lock now is pushed under again.
    WindowAttacker attacker(m_screen->name());
    ASSERT_TRUE(attacker.ok());
    const unsigned long other = attacker.cover(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, true);
    EXPECT_TRUE(wait_until([&] { return top_window() == two.back() || top_window() == two.front(); }, 1s))
        << lock_state(std::string(c.name) + "-covered");
    attacker.destroy(other);
    expect_held_then_unlocked(c.name);
}

INSTANTIATE_TEST_SUITE_P(Rival, LockBesideARival,
                         ::testing::Values(RivalCase{"over_the_lock", false}, RivalCase{"with_the_grabs_first", true}),
                         [](const ::testing::TestParamInfo<RivalCase>& info) { return std::string(info.param.name); });

// The real thing, where Debian's i3lock is installed: `i3lock -n` locked
// first, then the watcher. Neither spends more than a trace of a processor
// once the watcher gives way (they fought at a third of one and more).
TEST_F(LockBesideARealLocker, TheWatcherGivesWayToI3lockAndCoversAgainWhenItEnds) {
    const std::string i3lock = find_program("i3lock");
    if (i3lock.empty()) GTEST_SKIP() << "i3lock is not installed (the setup script installs it)";
    start_watch();
    if (HasFatalFailure()) return;
    Environment env = current_environment();
    env["DISPLAY"] = m_screen->name();
    std::optional<Child> other(std::in_place, std::vector<std::string>{i3lock, "-n"}, env, "",
                               (m_dir.path() / "i3lock.err").string());
    ASSERT_TRUE(other->started());
    XConnection& x = m_screen->connection();
    ASSERT_TRUE(wait_until([&] { return !x.windows_named("i3lock").empty() && grabs_held_elsewhere(x); }, 5s))
        << "i3lock did not lock";
    ASSERT_TRUE(m_camera->wait_for([](int desk) { return desk == 0; }, 2s));
    m_camera->count();
    xset({"s", "activate"});
    ASSERT_GT(wait_for_saver(3s), 0) << "xset s activate started no saver: " << watch_errors();
    ASSERT_TRUE(wait_until([&] { return said("(\"i3lock\", WM_CLASS \"i3lock\", \"i3lock\") keeps coming over"); }, 3s))
        << watch_errors();
    std::this_thread::sleep_for(300ms);
    const auto theirs = other->cpu_time(), ours = m_saver->cpu_time();
    std::this_thread::sleep_for(3s);
    // Left alone, each spends some 5 ms of the 3 s; fighting, hundreds.
    EXPECT_LT((other->cpu_time() - theirs).count(), 0.03) << "i3lock went on raising itself";
    EXPECT_LT((m_saver->cpu_time() - ours).count(), 0.03) << "the watcher went on raising its covers";
    EXPECT_EQ(covers().size(), 2u) << lock_state("i3lock-beneath");

    other.reset();  // killed: its window and grabs go with it
    EXPECT_TRUE(wait_until([&] { return top_window() != 0 && !x.windows_named(COVER_NAME).empty() &&
                                        x.windows_named(COVER_NAME).back() == top_window(); }, 1s))
        << lock_state("i3lock-after");
    EXPECT_TRUE(wait_until([&] { return grabs_held_elsewhere(x); }, 1s));
    EXPECT_TRUE(wait_for_lock(5s, 2, Shows::picture)) << lock_state("i3lock-after") << watch_errors();
    expect_held_then_unlocked("i3lock");
}

// `brivel /s` alone, started while the rival holds the grabs: the same.
TEST_F(SaverBesideARival, ASaverRunAloneGivesWayToARivalAndCoversAgainWhenItGoes) {
    RaisingRival rival(m_screen->name(), true);
    ASSERT_TRUE(rival.ok() && rival.grabbed());
    start_saver();
    const auto said = [&](const std::string& text) { return saver_errors().find(text) != std::string::npos; };
    constexpr const char* GIVES_WAY = "keeps coming over the saver's window; the saver's stays beneath it";
    ASSERT_TRUE(wait_until([&] { return said(GIVES_WAY); }, 5s)) << saver_errors();
    EXPECT_EQ(covered_over(rival, 3s), 0) << "the saver went on raising its window: " << saver_errors();
    EXPECT_EQ(count_insensitive(saver_errors(), GIVES_WAY), 1) << saver_errors();
    EXPECT_TRUE(said(RIVAL_NAMED)) << saver_errors();
    // Beneath it: the saver's window, whole, and its backdrop.
    const auto full_screen = [&] {
        std::vector<unsigned long> ids;
        for (const XWindowInfo& w : m_screen->connection().shown_windows())
            if (w.x == 0 && w.y == 0 && w.width == SCREEN_WIDTH && w.height == SCREEN_HEIGHT) ids.push_back(w.id);
        return ids;
    };
    const std::vector<unsigned long> before = full_screen();
    ASSERT_EQ(before.size(), 3u) << "not the saver's window and its backdrop beneath the rival";
    EXPECT_EQ(before.back(), rival.window());
    const unsigned long saver = before[1];

    rival.leave();
    EXPECT_TRUE(wait_until([&] { return !full_screen().empty() && full_screen().back() == saver; }, 1s));
    EXPECT_TRUE(wait_until([&] { return said("the keyboard is grabbed now") && said("the pointer is grabbed now"); }, 2s))
        << saver_errors();
    EXPECT_TRUE(grabs_held_elsewhere(m_screen->connection()));
    // A window mapped over it now is pushed under again.
    WindowAttacker attacker(m_screen->name());
    ASSERT_TRUE(attacker.ok());
    attacker.cover(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, true);
    EXPECT_TRUE(wait_until([&] { return !full_screen().empty() && full_screen().back() == saver; }, 1s));
    EXPECT_TRUE(m_saver->running()) << saver_errors();
}

}  // namespace e2e
