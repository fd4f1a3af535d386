// The interface's scale (display/ui_scale.h) at its limits, and the pixel
// blocks every display shows it with (Canvas::copy_in_blocks, and the SDL
// display's copy onto a window surface, sdl/block_blit.h).
#include "display/headless/headless_display.h"
#include "display/sdl/block_blit.h"
#include "display/sdl/screen_surface.h"
#include "display/ui_scale.h"

#include "support/scoped_environment.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rt {
namespace {

// A monitor of 3840x2160 pixels at `dpi` (its size in millimetres made
// from it).
PhysicalSize uhd_at(double dpi) {
    return PhysicalSize{3840, 2160, static_cast<int>(3840 * 25.4 / dpi + 0.5),
                        static_cast<int>(2160 * 25.4 / dpi + 0.5)};
}

TEST(UiScale, FontResolutionRoundsDown) {
    const struct {
        double dpi;
        int factor;
    } cases[] = {{96, 1}, {143, 1}, {144, 1}, {191, 1}, {192, 2}, {287.9, 2}, {288, 3}, {384, 4}, {960, 4}, {20, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(scale_of_font_dpi(c.dpi), c.factor) << c.dpi;
        // The font resolution wins over the monitor's size (one large
        // enough for every factor).
        DensitySources d{.font_dpi = c.dpi, .monitor = {7680, 4320, 2032, 1143}, .screen = {}};
        EXPECT_EQ(choose_ui_scale(std::nullopt, d).factor, c.factor) << c.dpi;
    }
}

TEST(UiScale, MonitorDensityFromThreeQuartersOnAndNotFromMadeUpSizes) {
    const struct {
        PhysicalSize size;
        std::optional<int> factor;
    } cases[] = {
        {uhd_at(96), 1},
        {uhd_at(143), 1},
        {uhd_at(144), 1},
        {uhd_at(166), 1},
        {uhd_at(170), 2},
        {uhd_at(191), 2},
        {uhd_at(192), 2},
        {uhd_at(270), 3},
        {{3840, 2160, 0, 0}, std::nullopt},          // no size
        {{3840, 2160, 600, 0}, std::nullopt},        // half a size
        {{1600, 900, 160, 90}, std::nullopt},        // 16x9 cm, the shape alone (254 dpi)
        {{1280, 800, 160, 100}, std::nullopt},       // 16x10 cm (203 dpi)
        {{1920, 1080, 16, 9}, std::nullopt},         // 16x9 mm
        {{3840, 2160, 16, 9}, std::nullopt},         // 16x9 mm
        {{3840, 2160, 100, 56}, std::nullopt},       // 975 dpi
        {{1920, 1080, 20000, 11250}, std::nullopt},  // a wall: 2 dpi
        {{0, 0, 600, 340}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.size.width_px) + "x" + std::to_string(c.size.height_px) + " " +
                                 std::to_string(c.size.width_mm) + "x" + std::to_string(c.size.height_mm) + "mm";
        EXPECT_EQ(scale_of_monitor(c.size), c.factor) << what;
        // Either of X's two sizes may be the made-up one: the denser counts.
        EXPECT_EQ(choose_ui_scale(std::nullopt, {.font_dpi = {}, .monitor = c.size, .screen = uhd_at(96)}).factor,
                  c.factor.value_or(1))
            << what;
        EXPECT_EQ(choose_ui_scale(std::nullopt, {.font_dpi = {}, .monitor = uhd_at(96), .screen = c.size}).factor,
                  c.factor.value_or(1))
            << what;
    }
    EXPECT_EQ(choose_ui_scale(std::nullopt, DensitySources{}).factor, 1);
}

TEST(UiScale, AFoundFactorLeavesAtLeast800x600) {
    // 1600x1200 at 192 dpi: 2 leaves 800x600; 2560x1440 at 384 dpi: 4
    // would leave 640x360, 3 leaves 853x480, so 2.
    EXPECT_EQ(choose_ui_scale(std::nullopt, {.font_dpi = 192, .monitor = {1600, 1200, 0, 0}, .screen = {}}).factor, 2);
    EXPECT_EQ(choose_ui_scale(std::nullopt, {.font_dpi = 192, .monitor = {1598, 1200, 0, 0}, .screen = {}}).factor, 1);
    EXPECT_EQ(choose_ui_scale(std::nullopt, {.font_dpi = 384, .monitor = {2560, 1440, 0, 0}, .screen = {}}).factor, 2);
    // Without the monitor's pixels, the screen's.
    EXPECT_EQ(choose_ui_scale(std::nullopt, {.font_dpi = 384, .monitor = {}, .screen = {1280, 1024, 0, 0}}).factor, 1);
    // Set outright, it is taken as it is.
    EXPECT_EQ(choose_ui_scale("4", {.font_dpi = {}, .monitor = {1280, 1024, 0, 0}, .screen = {}}).factor, 4);
}

TEST(UiScale, TheSettingIsAWholeNumberFromOneToFourOrSaidAndLeftOut) {
    const DensitySources dense{.font_dpi = 192, .monitor = uhd_at(192), .screen = {}};
    const struct {
        const char* setting;
        int factor;  // on the dense monitor
        bool complains;
    } cases[] = {{"1", 1, false},  {"2", 2, false}, {"4", 4, false},  {"0", 2, true},  {"5", 2, true},
                 {"abc", 2, true}, {"-1", 2, true}, {"2.0", 2, true}, {" 3", 2, true}, {"3x", 2, true}};
    for (const auto& c : cases) {
        const UiScale s = choose_ui_scale(std::string(c.setting), dense);
        EXPECT_EQ(s.factor, c.factor) << c.setting;
        EXPECT_EQ(!s.complaint.empty(), c.complains) << c.setting;
        if (c.complains) {
            EXPECT_NE(s.complaint.find(std::string("BRIVEL_SCALE=") + c.setting), std::string::npos);
        }
    }
}

TEST(UiScale, XftDpiIsReadFromTheResourceText) {
    const struct {
        const char* text;
        std::optional<double> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
        {"Xft.dpi: 120.5", 120.5},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},  // the last counts
        {"*dpi:\t192\n", std::nullopt},
        {"Xft.dpix:\t192\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(xft_dpi(c.text), c.dpi) << c.text;
}

// A canvas whose every pixel differs from its neighbours.
Canvas numbered(int w, int h) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.row(y)[x] = static_cast<Pixel>(0x10000 * y + x + 1);
    return c;
}

// Whether `to` holds `from` in n by n blocks over `area` (target
// coordinates), and `fill` everywhere else.
void expect_blocks(const Canvas& from, const Canvas& to, int n, const Rect& area, Pixel fill) {
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x) {
            const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            const Pixel want = inside ? from.row(y / n)[x / n] : fill;
            ASSERT_EQ(to.row(y)[x], want) << "at " << x << "," << y << " n=" << n;
        }
}

TEST(PixelBlocks, EachPixelBecomesABlockAtItsPlaceClippedToBothSides) {
    const Canvas from = numbered(7, 5);
    const struct {
        int n;
        Rect r;
        Point target;
        Rect covered;
    } cases[] = {
        {1, {0, 0, 7, 5}, {7, 5}, {0, 0, 7, 5}},
        {2, {0, 0, 7, 5}, {14, 10}, {0, 0, 14, 10}},
        {3, {2, 1, 5, 4}, {21, 15}, {6, 3, 15, 12}},
        {2, {-3, -3, 20, 2}, {14, 10}, {0, 0, 14, 4}},  // clipped to the source
        {2, {0, 0, 7, 5}, {9, 7}, {0, 0, 9, 7}},        // the target's edge cuts blocks
        {4, {5, 0, 7, 5}, {16, 20}, {}},                // wholly off the target
    };
    for (const auto& c : cases) {
        Canvas to(c.target.x, c.target.y, 0xABCDEF);
        const Rect covered = to.copy_in_blocks(from, c.r, c.n);
        EXPECT_EQ(covered, c.covered) << "n=" << c.n;
        expect_blocks(from, to, c.n, c.covered, 0xABCDEF);
    }
}

class BlocksOnDummyVideo : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(BlocksOnDummyVideo, AnotherFormatIsStretchedInBlocksToo) {
    Canvas from = numbered(6, 4);
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(from.row(0), 6, 4, 32, from.stride() * 4, SDL_PIXELFORMAT_RGB888);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 18, 12, 32, SDL_PIXELFORMAT_BGR888);
    SDL_FillRect(target, nullptr, 0);
    SDL_Rect covered;
    ASSERT_TRUE(blit_in_blocks(from, source, Rect{1, 1, 5, 3}, target, 3, covered));
    EXPECT_EQ(covered.x, 3);
    EXPECT_EQ(covered.y, 3);
    EXPECT_EQ(covered.w, 12);
    EXPECT_EQ(covered.h, 6);
    // Read back in the canvas's format.
    SDL_Surface* back = SDL_ConvertSurfaceFormat(target, SDL_PIXELFORMAT_RGB888, 0);
    const Canvas seen = Canvas::view(static_cast<Pixel*>(back->pixels), 18, 12, back->pitch / 4);
    // RGB888 to BGR888 and back keeps 8 bits a channel.
    expect_blocks(from, seen, 3, Rect{3, 3, 15, 9}, 0);
    SDL_FreeSurface(back);
    SDL_FreeSurface(target);
    SDL_FreeSurface(source);
}

TEST_F(BlocksOnDummyVideo, AScaledScreenHasItsOwnCanvasAndShowsItInBlocks) {
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ScreenSurface surface(32, 24, 2);
    ASSERT_TRUE(surface.bind(window).ok());
    Canvas& canvas = surface.canvas();
    ASSERT_EQ(canvas.width(), 32);
    ASSERT_EQ(canvas.height(), 24);
    EXPECT_NE(static_cast<const void*>(canvas.row(0)), SDL_GetWindowSurface(window)->pixels);
    const Canvas pattern = numbered(32, 24);
    canvas.copy_from(pattern, {0, 0}, {0, 0}, 32, 24, canvas.bounds());
    ASSERT_TRUE(surface.present_whole());
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    expect_blocks(pattern, Canvas::view(static_cast<Pixel*>(shown->pixels), 64, 48, shown->pitch / 4), 2,
                  Rect{0, 0, 64, 48}, 0);
    // A part presented lands at twice its place.
    canvas.fill(Rect{3, 2, 5, 4}, 0x00FF00FF, canvas.bounds());
    const Rect dirty[] = {{3, 2, 5, 4}};
    ASSERT_TRUE(surface.present(dirty));
    shown = SDL_GetWindowSurface(window);
    const Pixel* px = static_cast<const Pixel*>(shown->pixels);
    const int stride = shown->pitch / 4;
    EXPECT_EQ(px[4 * stride + 6], 0x00FF00FFu);
    EXPECT_EQ(px[7 * stride + 9], 0x00FF00FFu);
    EXPECT_EQ(px[8 * stride + 10], pattern.row(4)[5]);
    EXPECT_EQ(px[3 * stride + 5], pattern.row(1)[2]);
    surface.release();
    SDL_DestroyWindow(window);
}

// The headless display is at 1 unless BRIVEL_SCALE asks, and at 1 for a
// saver whatever it asks: its screen is then the monitor's over the factor.
TEST(UiScale, TheHeadlessScreenIsDividedOnlyWhenAskedAndNeverForASaver) {
    test_support::ScopedEnvironment env{{"BRIVEL_SCREEN", "1600x1200"},
                                        {"BRIVEL_MONITORS", nullptr},
                                        {"BRIVEL_SCRIPT", nullptr},
                                        {"BRIVEL_SCALE", nullptr}};
    const struct {
        const char* setting;  // null: unset
        bool saver;
        int width, height;
        bool complains;
    } cases[] = {
        {nullptr, false, 1600, 1200, false}, {"1", false, 1600, 1200, false},  {"2", false, 800, 600, false},
        {"4", false, 400, 300, false},       {"2", true, 1600, 1200, false},   {"0", false, 1600, 1200, true},
        {"5", false, 1600, 1200, true},      {"abc", false, 1600, 1200, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        env.set("BRIVEL_SCALE", c.setting);
        ::testing::internal::CaptureStderr();
        const std::unique_ptr<Display> display = open_headless_display(c.saver);
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(display);
        EXPECT_EQ(display->width(), c.width);
        EXPECT_EQ(display->height(), c.height);
        EXPECT_EQ(said, c.complains ? std::string("brivel: BRIVEL_SCALE=") + c.setting +
                                          " is not a whole number from 1 to 4; it is left out\n"
                                    : "");
    }
}

}  // namespace
}  // namespace rt
