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

// The watcher reads the settings again every five seconds.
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

// Each change is put back to the watcher's settings; each kind of change
// (timeout, blanking, tiling) is said the first time only. A shorter
// timeout starts no saver: its notice is read as what it is.
TEST_F(WatchAndXset, AnyOtherChangeIsPutBackAndSaidOnce) {
    struct Case {
        std::vector<std::string> change;
        std::string said;  // the line of its kind
        int times;         // how often it has been said by then
    };
    const std::string SHORTER = "another program set the X server's saver timeout to 1 s; put back to 600 s\n";
    const std::string DEFAULTS =
        "another program had the X server blank the screen itself and let the X server tile the screen itself; "
        "put back to 600 s, neither blanking nor tiling\n";
    const Case cases[] = {
        {{"s", "1"}, SHORTER, 1},
        {{"s", "10", "5"}, SHORTER, 1},
        // The server's defaults: its own timeout of 600 s, with blanking and
        // tiling.
        {{"s", "default"}, DEFAULTS, 1},
        {{"s", "default"}, DEFAULTS, 1},
    };
    write_settings("1", "600");
    start_watch();
    const XSaverSettings own{600, 0, DontPreferBlanking, DontAllowExposures};
    for (const Case& c : cases) {
        SCOPED_TRACE("xset s " + c.change[1]);
        xset(c.change);
        ASSERT_NE(x_saver_settings(m_screen->name()), own);
        EXPECT_TRUE(wait_for_settings(own, SEEN_WITHIN)) << "not put back: " << watch_errors();
        EXPECT_TRUE(no_saver_for(1500ms)) << "a saver started on another program's timeout";
        EXPECT_EQ(count_of(watch_errors(), c.said), c.times) << watch_errors();
    }
    EXPECT_EQ(count_of(watch_errors(), "another program"), 2) << watch_errors();
}

}  // namespace
}  // namespace e2e
