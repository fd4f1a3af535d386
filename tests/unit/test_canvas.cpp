// A canvas made black skips filling with black until something is drawn on
// it or on a view of it: every way of drawing must end that, or a later
// black fill would leave what was drawn.
#include "gdi/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Drawing {
    std::string name;
    std::function<void(rt::Canvas&)> draw;
};

const rt::Rect ALL{0, 0, 8, 6};

std::vector<Drawing> drawings() {
    static const rt::Canvas grey(8, 6, 0x808080);
    static const std::vector<uint8_t> ink(8 * 6, 1);
    static const std::vector<uint8_t> opaque(8 * 6, 0);
    return {
        {"set", [](rt::Canvas& c) { c.set(3, 2, 0xFFFFFF); }},
        {"fill", [](rt::Canvas& c) { c.fill({1, 1, 4, 4}, 0x00FF00, ALL); }},
        {"invert", [](rt::Canvas& c) { c.invert({0, 0, 2, 2}, ALL); }},
        {"copy_from", [](rt::Canvas& c) { c.copy_from(grey, {0, 0}, {2, 2}, 3, 3, ALL); }},
        {"fill_mask", [](rt::Canvas& c) { c.fill_mask(ink.data(), 8, 6, 8, {0, 0}, 0x0000FF, ALL); }},
        {"copy_masked", [](rt::Canvas& c) { c.copy_masked(grey, opaque.data(), {0, 0}, ALL); }},
        {"invert_dotted_frame", [](rt::Canvas& c) { c.invert_dotted_frame({0, 0, 8, 6}, ALL); }},
        {"combine_from",
         [](rt::Canvas& c) { c.combine_from(grey, {0, 0}, {0, 0}, 8, 6, ALL, [](rt::Pixel s, rt::Pixel d) { return s | d; }); }},
        {"a row written", [](rt::Canvas& c) { c.row(5)[7] = 0x123456; }},
    };
}

bool all_black(const rt::Canvas& c) {
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (c.at(x, y) != 0) return false;
    return true;
}

// Drawn on the canvas or on a view of it, filled black through either.
TEST(Canvas, ABlackFillAfterAnyDrawingLeavesNothingOfIt) {
    for (const Drawing& d : drawings())
        for (const bool draw_on_view : {false, true})
            for (const bool fill_view : {false, true}) {
                rt::Canvas c(8, 6);
                rt::Canvas view = rt::Canvas::view_of(c);
                c.fill(ALL, 0, ALL);  // before anything is drawn: nothing to do
                d.draw(draw_on_view ? view : c);
                ASSERT_FALSE(all_black(c)) << d.name << " drew nothing";
                (fill_view ? view : c).fill(ALL, 0, ALL);
                EXPECT_TRUE(all_black(c)) << d.name << (draw_on_view ? ", drawn on a view" : "")
                                          << (fill_view ? ", filled through a view" : "");
            }
}

TEST(Canvas, OnlyACanvasMadeBlackOfItsOwnStartsUntouched) {
    EXPECT_TRUE(rt::Canvas(4, 4).untouched_black());
    EXPECT_FALSE(rt::Canvas(4, 4, 0x010101).untouched_black());
    std::vector<rt::Pixel> elsewhere(16, 0xFFFFFF);
    rt::Canvas view = rt::Canvas::view(elsewhere.data(), 4, 4, 4);
    EXPECT_FALSE(view.untouched_black());
    view.fill({0, 0, 4, 4}, 0, {0, 0, 4, 4});
    EXPECT_EQ(elsewhere[15], 0u);
    // A copy is drawn on as it is made.
    rt::Canvas original(4, 4);
    original.set(0, 0, 0xFFFFFF);
    rt::Canvas copy = original.clone();
    copy.fill({0, 0, 4, 4}, 0, {0, 0, 4, 4});
    EXPECT_EQ(copy.at(0, 0), 0u);
}

}  // namespace
