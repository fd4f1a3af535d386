// `brivel-desktop watch` and other programs changing the X server's own
// screen-saver settings with the real `xset`: a timeout of 0 holds the
// saver off until a timeout is set again, any other change is put back to
// the delay of win.ini and said once. (What is left at the watcher's end is
// watch_test.cpp's, beside the rest of its end.)
#include "e2e/watch_fixture.h"

#include <X11/Xlib.h>

#include <thread>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The watcher reads the settings when its delay (2 s or 4 s here) runs out,
// and past that once a delay.
constexpr auto SEEN_WITHIN = 7s;

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const std::string HOLD = "another program turned the X server's saver off: the saver is held off";
const std::string HOLD_ENDS = "the hold ends; put back to 2 s";

class WatchAndXset : public WatchOnXvfb {
protected:
    // Waits at most `limit` until the watcher has said `line` `times` times.
    bool wait_for_said(const std::string& line, int times, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (count_of(watch_errors(), line) < times) {
            if (Clock::now() >= until) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    // Waits at most `limit` until the server's settings are `wanted`.
    bool wait_for_settings(const XSaverSettings& wanted, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (x_saver_settings(m_screen->name()) != wanted) {
            if (Clock::now() >= until) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
};

TEST_F(WatchAndXset, ATimeoutOf0HoldsTheSaverOffUntilATimeoutIsSetAgain) {
    struct Case {
        std::vector<std::string> off, on;
    };
    // `xset s on` is the server's defaults, blanking and tiling with them:
    // those go too.
    const Case cases[] = {{{"s", "off"}, {"s", "5"}}, {{"s", "0"}, {"s", "on"}}};
    write_settings("1", "2");
    start_watch();
    const XSaverSettings own{2, 0, DontPreferBlanking, DontAllowExposures};
    int holds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.off[1] + ", then " + c.on[1]);
        xset(c.off);
        ASSERT_TRUE(wait_for_said(HOLD, ++holds, SEEN_WITHIN)) << "no hold was said: " << watch_errors();
        EXPECT_TRUE(no_saver_for(3s)) << "the saver started while the server's saver was off";
        EXPECT_EQ(x_saver_settings(m_screen->name()).timeout, 0) << "the watcher undid the other program's off";

        xset(c.on);
        ASSERT_TRUE(wait_for_settings(own, SEEN_WITHIN)) << "the watcher's delay was not put back: " << watch_errors();
        const auto back = Clock::now();
        EXPECT_EQ(count_of(watch_errors(), HOLD_ENDS), holds) << watch_errors();
        const pid_t saver = wait_for_saver(4s);
        ASSERT_GT(saver, 0) << "no saver after the hold ended: " << watch_errors();
        EXPECT_GE(Clock::now() - back, 1500ms) << "the count did not start anew when the hold ended";
        // Input ends the unprotected test saver; the next case starts idle.
        ASSERT_TRUE(wait_for_colour(FAKE_SAVER_COLOUR, 5s));
        xdotool({"key", "c"});
        const auto until = Clock::now() + 3s;
        while (saver_pid() == saver && Clock::now() < until) std::this_thread::sleep_for(20ms);
        ASSERT_NE(saver_pid(), saver) << "the saver did not end at a key";
    }
}

// Each change is put back to the watcher's settings, and the saver comes
// after win.ini's delay, neither at another program's shorter timeout nor
// at its longer one; each kind of change (timeout, blanking, tiling) is
// said the first time only.
TEST_F(WatchAndXset, AnyOtherChangeIsPutBackAndSaidOnce) {
    struct Case {
        std::vector<std::string> change;
        std::string said;  // the line of its kind
        int times;         // how often it has been said by then
    };
    const std::string TIMEOUT = "another program set the X server's saver timeout to 1 s; put back to 4 s\n";
    const std::string DEFAULTS =
        "another program set the X server's saver timeout to 600 s, had the X server blank the screen itself and "
        "let the X server tile the screen itself; put back to 4 s, neither blanking nor tiling\n";
    const Case cases[] = {
        {{"s", "1"}, TIMEOUT, 1},
        {{"s", "10", "5"}, TIMEOUT, 1},
        // The server's defaults: a timeout of 600 s, blanking and tiling.
        {{"s", "default"}, DEFAULTS, 1},
        {{"s", "default"}, DEFAULTS, 1},
    };
    write_settings("1", "4");
    start_watch();
    const XSaverSettings own{4, 0, DontPreferBlanking, DontAllowExposures};
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE("xset s " + c.change[1]);
        // Input: the count starts here.
        xdotool({"mousemove", std::to_string(x += 10), "100"});
        const auto input = Clock::now();
        xset(c.change);
        ASSERT_NE(x_saver_settings(m_screen->name()), own);
        const pid_t saver = wait_for_saver(SEEN_WITHIN);
        const auto after = Clock::now() - input;
        ASSERT_GT(saver, 0) << "no saver: " << watch_errors();
        // A shorter timeout counts anew from its notice (1 s): 5 s.
        EXPECT_GE(after, 3500ms) << "the saver came on another program's timeout: " << watch_errors();
        EXPECT_LE(after, 6500ms) << "the saver waited for another program's timeout: " << watch_errors();
        EXPECT_TRUE(wait_for_settings(own, 1s)) << "not put back: " << watch_errors();
        EXPECT_EQ(count_of(watch_errors(), c.said), c.times) << watch_errors();
        ASSERT_TRUE(wait_for_colour(FAKE_SAVER_COLOUR, 5s));
        xdotool({"key", "c"});
        const auto until = Clock::now() + 3s;
        while (saver_pid() == saver && Clock::now() < until) std::this_thread::sleep_for(20ms);
        ASSERT_NE(saver_pid(), saver) << "the saver did not end at a key";
    }
    EXPECT_EQ(count_of(watch_errors(), "another program"), 2) << watch_errors();
}

}  // namespace
}  // namespace e2e
