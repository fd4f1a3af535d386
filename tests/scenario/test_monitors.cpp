// A headless desktop of several monitors (BRIVEL_MONITORS): the saver runs
// on the first, the primary, whose corner is the program's 0,0; the others
// stay black; a snapshot is of the whole desktop; and a movement over
// another monitor is a movement.
#include "support/dumps.h"
#include "support/exit_codes.h"
#include "support/scenario.h"

#include <gtest/gtest.h>

#include <string>

using scenario::Image;
using scenario::Scenario;

namespace {

constexpr int FRAME_W = 369, FRAME_H = 361;

const Image& title() {
    static const Image t = scenario::read_bmp(BRIVEL_SOURCE_DIR "/bouncer/titlebmp.bmp");
    return t;
}

struct Layout {
    const char* name;
    const char* monitors;
    int width, height;     // of the whole desktop
    int title_x, title_y;  // where the title stands on it
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

class Monitors : public ::testing::TestWithParam<Layout> {};

}  // namespace

TEST_P(Monitors, TheTitleStandsOnThePrimaryAndTheRestIsBlack) {
    const Layout& l = GetParam();
    Scenario s;
    auto r = s.run({"/s"}, "wait 1000\nsnapshot t.png\n", "640x480", {{"BRIVEL_MONITORS", l.monitors}});
    EXPECT_EQ(r.exit_code, STILL_RUNNING) << r.err;
    const Image shot = s.snapshot("t.png");
    ASSERT_EQ(shot.width, l.width);
    ASSERT_EQ(shot.height, l.height);
    size_t wrong = 0;
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) {
            const int px = x - l.title_x, py = y - l.title_y;
            const bool in_title = px >= 0 && py >= 0 && px < FRAME_W && py < FRAME_H;
            wrong += shot.at(x, y) != (in_title ? title().at(px, py) : 0u);
        }
    EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Monitors,
                         ::testing::Values(Layout{"primary_left", "800x600+0+0,640x480+800+0", 1440, 600, 215, 120},
                                           Layout{"primary_right", "800x600+640+0,640x480+0+0", 1440, 600, 640 + 215,
                                                  120},
                                           Layout{"stacked", "640x480+0+480,640x480+0+0", 640, 960, 135, 480 + 60}),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

// The pointer moves on over the second monitor, away from the primary's
// edge: that is a movement. (A refused close at the edge clears the anchor;
// the next movement, a pixel over the edge, takes the new one; protection
// goes off; the movement on ends the saver.)
TEST(MonitorsPointer, AMovementOverAnotherMonitorCounts) {
    Scenario s;
    s.write_ini("[Screen Saver.Brivel Saver]\nPWProtected=1\n\n[ScreenSaver]\nPassword=" +
                scenario::stored_password("secret") + "\n");
    auto r = s.run({"/s"},
                   "wait 3500\nmove 799 300\nkey Escape\nmove 800 300\n"
                   "profile \"Screen Saver.Brivel Saver\" PWProtected 0\nmove 1200 300\n",
                   "640x480", {{"BRIVEL_MONITORS", "800x600+0+0,640x480+800+0"}});
    EXPECT_EQ(r.exit_code, CLOSED) << r.err;
}

TEST(MonitorsPointer, BadListsAreSaidInOneLine) {
    for (const char* bad : {"800x600", "800x600+0+0,", "800x600+0+0,640x480+100+0", "9000x10+0+0", "800x600+-1+0"}) {
        Scenario s;
        auto r = s.run({"/s"}, "wait 100\n", "640x480", {{"BRIVEL_MONITORS", bad}});
        EXPECT_EQ(r.exit_code, 255) << bad;
        EXPECT_NE(r.err.find("brivel: BRIVEL_MONITORS must be"), std::string::npos) << bad << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << bad << ": " << r.err;
    }
}
