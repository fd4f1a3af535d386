// The watcher's org.freedesktop.ScreenSaver on a private session bus: an
// inhibit keeps the saver from starting, and ends with UnInhibit or when
// its holder leaves the bus.
#include "e2e/watch_fixture.h"

#include <thread>

namespace e2e {
namespace {

class WatchSetActive : public WatchOnBus {
protected:
    // The watcher with this delay on the bus, a client, and the saver
    // that the client's SetActive(true) started (its pid, or 0).
    pid_t set_active_on(const std::string& delay, std::unique_ptr<ScreenSaverClient>& c) {
        write_settings("1", delay);
        start_watch(m_bus->address());
        c = client();
        if (!c->ok()) return 0;
        EXPECT_EQ(c->set_active(true), true);
        return wait_for_saver(1s);
    }
};

TEST_F(WatchOnBus, AnInhibitKeepsTheSaverAwayUntilItEnds) {
    enum class End { UNINHIBIT, HOLDER_LEAVES };
    for (End how : {End::UNINHIBIT, End::HOLDER_LEAVES}) {
        SCOPED_TRACE(how == End::UNINHIBIT ? "UnInhibit" : "the holder leaves the bus");
        write_settings("1", "1");
        start_watch(m_bus->address());
        auto holder = client();
        ASSERT_TRUE(holder->ok());
        const std::optional<uint32_t> cookie = holder->inhibit("a video player", "playing a film");
        ASSERT_TRUE(cookie) << watch_errors();
        EXPECT_EQ(holder->get_active(), false);
        EXPECT_TRUE(no_saver_for(3s)) << "the saver started while inhibited";
        // Another program's UnInhibit with the cookie ends nothing.
        auto other = client();
        EXPECT_TRUE(other->uninhibit(*cookie));
        EXPECT_TRUE(no_saver_for(2s)) << "another program ended the inhibit";
        if (how == End::UNINHIBIT)
            EXPECT_TRUE(holder->uninhibit(*cookie));
        else
            holder.reset();
        ASSERT_GT(wait_for_saver(4s), 0) << "the saver did not start after the inhibit ended: " << watch_errors();
        EXPECT_EQ(other->get_active(), true);
        EXPECT_EQ(watch_errors().find("no session bus"), std::string::npos) << watch_errors();
        TearDownWatcher();
    }
}

// Two programs inhibit: the end of one leaves the other's holding, each
// with a cookie of its own, and the saver comes only once both have ended.
TEST_F(WatchOnBus, TwoInhibitsHoldUntilBothHaveEnded) {
    write_settings("1", "1");
    start_watch(m_bus->address());
    auto player = client();
    auto browser = client();
    ASSERT_TRUE(player->ok() && browser->ok());
    const std::optional<uint32_t> first = player->inhibit("a video player", "playing a film");
    const std::optional<uint32_t> second = browser->inhibit("a browser", "a video call");
    ASSERT_TRUE(first && second) << watch_errors();
    EXPECT_NE(*first, *second) << "two inhibits were given one cookie";
    EXPECT_TRUE(no_saver_for(2s)) << "the saver started while inhibited twice";
    EXPECT_TRUE(player->uninhibit(*first));
    EXPECT_TRUE(no_saver_for(3s)) << "the saver started while the second inhibit held";
    EXPECT_EQ(player->get_active(), false);
    browser.reset();  // leaves the bus
    EXPECT_GT(wait_for_saver(4s), 0) << "no saver once both inhibits had ended: " << watch_errors();
}

TEST_F(WatchSetActive, SetActiveStartsTheSaverAndEndsAnUnprotectedOne) {
    std::unique_ptr<ScreenSaverClient> c;
    const pid_t saver = set_active_on("2", c);
    ASSERT_GT(saver, 0);
    EXPECT_EQ(c->get_active(), true);
    EXPECT_EQ(c->set_active(false), true);
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (saver_pid() != 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(saver_pid(), 0);
    EXPECT_EQ(c->get_active(), false);
    // Forced on, and ended without input: the count starts from its end,
    // though the server itself counts as saving until the next input.
    xset({"s", "activate"});
    ASSERT_GT(wait_for_saver(1s), 0);
    EXPECT_EQ(c->set_active(false), true);
    while (saver_pid() != 0 && std::chrono::steady_clock::now() < until + 3s) std::this_thread::sleep_for(20ms);
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_GT(wait_for_saver(4s), 0) << "no saver after the delay that followed the last";
    EXPECT_GE(std::chrono::steady_clock::now() - ended, 1500ms);
}

// A protected saver is not ended from the bus: the lock stays.
TEST_F(WatchSetActive, SetActiveFalseLeavesAProtectedSaverRunning) {
    protect_fake_saver();
    std::unique_ptr<ScreenSaverClient> c;
    const pid_t saver = set_active_on("600", c);
    ASSERT_GT(saver, 0);
    EXPECT_EQ(c->set_active(false), false);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(saver_pid(), saver);
    EXPECT_EQ(c->get_active(), true);
    EXPECT_EQ(windows_named("brivel-desktop cover").size(), 2u);
}

}  // namespace
}  // namespace e2e
