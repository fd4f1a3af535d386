// The title and the bounce, seen on the headless screen: snapshots are
// compared pixel by pixel with what the animation's rules say must be on
// the screen at each tick, for the committed artwork and three screen sizes.
#include "support/scenario.h"
#include "support/bounce_model.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using scenario::Image;
using scenario::Scenario;

namespace {

constexpr int FRAME_W = 369, FRAME_H = 361;

struct Artwork {
    Image title = scenario::read_bmp(BRIVEL_SOURCE_DIR "/bouncer/titlebmp.bmp");
    Image sheet = scenario::read_bmp(BRIVEL_SOURCE_DIR "/bouncer/bouncedib.bmp");
};

const Artwork& art() {
    static const Artwork a;
    return a;
}

// The screen the rules call for: black, with `picture` (rows from `top` in
// it) at (x, y), cut by the screen's edges.
Image expected_screen(int w, int h, const Image& picture, int top, int x, int y) {
    Image img{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), 0)};
    for (int py = 0; py < FRAME_H; ++py)
        for (int px = 0; px < FRAME_W; ++px) {
            const int sx = x + px, sy = y + py;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            img.pixels[size_t(sy) * size_t(w) + size_t(sx)] = picture.at(px, top + py);
        }
    return img;
}

bool same(const Image& a, const Image& b) { return a.width == b.width && a.height == b.height && a.pixels == b.pixels; }

using Model = scenario::BounceModel;

struct Size {
    int w, h;
    int title_x, title_y, max_x, max_y;
};

class Bounce : public ::testing::TestWithParam<Size> {};

}  // namespace

TEST(Title, IsCentredWithItsRedMarkAndBlackAround) {
    ASSERT_EQ(art().title.width, FRAME_W);
    ASSERT_EQ(art().sheet.height, 3 * FRAME_H);
    Scenario s;
    auto r = s.run({"/s"}, "wait 1000\nsnapshot t.png\nwait 1998\nsnapshot u.png\nkey a\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Image shot = s.snapshot("t.png");
    EXPECT_TRUE(same(shot, expected_screen(640, 480, art().title, 0, 135, 60)));
    // Still the title a moment before three seconds.
    EXPECT_TRUE(same(s.snapshot("u.png"), shot));
    int red = 0;
    for (uint32_t p : shot.pixels) red += p == 0xFF0000;
    EXPECT_GT(red, 0);
}

TEST_P(Bounce, FollowsTheRulesTickByTick) {
    const Size z = GetParam();
    // Snapshots after these ticks (tick 1 is the switch from the title, at 3000 ms).
    const std::array<int, 10> ticks{1, 2, 3, 57, 100, 101, 102, 202, 303, 420};
    std::string script = "wait 2999\n";
    int at = 0;
    for (int t : ticks) {
        script += "wait " + std::to_string(t == 1 ? 1 : (t - at) * 100) + "\n";
        script += "snapshot s" + std::to_string(t) + ".png\n";
        at = t;
    }
    script += "dump d.json\nkey a\n";
    Scenario s;
    auto r = s.run({"/s"}, script, std::to_string(z.w) + "x" + std::to_string(z.h));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(s.dump("d.json")["time_ms"], 3000 + (ticks.back() - 1) * 100);

    // Exactly one choice of directions explains every snapshot.
    int explained = 0;
    for (int dx : {1, -1})
        for (int dy : {1, -1}) {
            Model m{z.max_x, z.max_y, z.title_x, z.title_y, dx, dy};
            bool all = true;
            int done = 0;
            for (int t : ticks) {
                while (done < t) m.tick(), ++done;
                if (!same(s.snapshot("s" + std::to_string(t) + ".png"),
                          expected_screen(z.w, z.h, art().sheet, m.frame * FRAME_H, m.x, m.y))) {
                    all = false;
                    break;
                }
            }
            explained += all;
        }
    EXPECT_EQ(explained, 1) << "no (or more than one) path of the rules matches what was drawn";
}

INSTANTIATE_TEST_SUITE_P(Screens, Bounce,
                         ::testing::Values(Size{640, 480, 135, 60, 268, 116}, Size{800, 600, 215, 120, 428, 236},
                                           Size{640, 350, 135, -5, 268, -14}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });
