// The drawing primitives of the controls: frames, inversion, the dotted
// focus rectangle, icons with their masks, and the system colours with the
// brushes FillRect takes for them.
#include "drawing_fixture.h"

class Draw : public DrawingTest {};

TEST_F(Draw, FrameRectDrawsAOnePixelFrameInTheBrush) {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{10, 20, 30, 35};
    EXPECT_TRUE(FrameRect(dc(), &r, red));
    for (int x = 10; x < 30; ++x) {
        EXPECT_EQ(at(x, 20), RGB(255, 0, 0));
        EXPECT_EQ(at(x, 34), RGB(255, 0, 0));
    }
    for (int y = 20; y < 35; ++y) {
        EXPECT_EQ(at(10, y), RGB(255, 0, 0));
        EXPECT_EQ(at(29, y), RGB(255, 0, 0));
    }
    EXPECT_EQ(colours({11, 21, 29, 34}), std::set<COLORREF>{PAPER});
    EXPECT_EQ(at(9, 20), PAPER);
    EXPECT_EQ(at(30, 20), PAPER);
    EXPECT_EQ(at(10, 35), PAPER);
    // A system colour's index plus one stands for its brush here too.
    RECT s{40, 40, 50, 50};
    EXPECT_TRUE(FrameRect(dc(), &s, HBRUSH(COLOR_WINDOWFRAME + 1)));
    EXPECT_EQ(at(40, 45), RGB(0, 0, 0));
    EXPECT_FALSE(FrameRect(dc(), &s, HBRUSH(0)));
    DeleteObject(red);
}

TEST_F(Draw, InvertRectInvertsAndTwiceRestores) {
    RECT r{5, 5, 15, 15};
    InvertRect(dc(), &r);
    EXPECT_EQ(at(5, 5), RGB(255, 127, 255));
    EXPECT_EQ(at(14, 14), RGB(255, 127, 255));
    EXPECT_EQ(at(15, 15), PAPER);
    InvertRect(dc(), &r);
    EXPECT_EQ(colours({0, 0, 20, 20}), std::set<COLORREF>{PAPER});
}

TEST_F(Draw, TheFocusRectangleIsDottedAndDrawingItTwiceRestores) {
    paper(RGB(192, 192, 192));
    RECT r{10, 10, 30, 21};
    DrawFocusRect(dc(), &r);
    const COLORREF inverted = RGB(63, 63, 63);
    int dots = 0, frame = 0;
    for (int y = 10; y < 21; ++y)
        for (int x = 10; x < 30; ++x) {
            const bool on_frame = y == 10 || y == 20 || x == 10 || x == 29;
            const COLORREF c = at(x, y);
            if (!on_frame) {
                EXPECT_EQ(c, RGB(192, 192, 192)) << x << "," << y;
                continue;
            }
            ++frame;
            if (c == inverted) ++dots;
            // Neighbours along the frame alternate.
            if (y == 10 && x > 10) {
                EXPECT_NE(c, at(x - 1, y));
            }
        }
    EXPECT_EQ(dots * 2, frame);
    EXPECT_EQ(at(9, 10), RGB(192, 192, 192));
    EXPECT_EQ(at(30, 10), RGB(192, 192, 192));
    DrawFocusRect(dc(), &r);
    EXPECT_EQ(colours({5, 5, 35, 25}), std::set<COLORREF>{RGB(192, 192, 192)});
}

TEST_F(Draw, DrawIconDrawsOnlyWhereTheMaskIsOpaque) {
    HICON icon = LoadIcon(0, IDI_HAND);
    ASSERT_TRUE(icon);
    const rt::IconImage* image = runtime().user().icons().find(icon);
    ASSERT_TRUE(image);
    EXPECT_TRUE(DrawIcon(dc(), 50, 40, icon));
    int transparent = 0, opaque = 0;
    for (int y = 0; y < image->pixels.height(); ++y)
        for (int x = 0; x < image->pixels.width(); ++x) {
            const rt::Pixel p = image->pixels.at(x, y);
            if (image->mask[size_t(y * image->pixels.width() + x)]) {
                ++transparent;
                EXPECT_EQ(at(50 + x, 40 + y), PAPER) << x << "," << y;
            } else {
                ++opaque;
                EXPECT_EQ(at(50 + x, 40 + y), RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) << x << "," << y;
            }
        }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(at(49, 56), PAPER);
    EXPECT_FALSE(DrawIcon(dc(), 0, 0, HICON(0)));
}

// The message-box signs as the period drew them: a round yellow sign with a
// black "!", and a red octagon with "STOP" in white.
TEST_F(Draw, TheExclamationSignIsRoundWithABoldBlackBar) {
    const rt::IconImage* image = runtime().user().icons().find(LoadIcon(0, IDI_EXCLAMATION));
    ASSERT_TRUE(image);
    auto look = [&](int x, int y) {
        if (image->mask[size_t(y * 32 + x)]) return ' ';
        const rt::Pixel p = image->pixels.at(x, y);
        return p == 0 ? 'k' : p == rt::rgb_pixel(255, 255, 0) ? 'y' : '?';
    };
    // The outline runs round: black at the top, bottom and sides and on the
    // diagonals, with the corners outside it clear.
    for (const auto& [x, y] : {std::pair{16, 1}, {1, 16}, {30, 16}, {16, 30}, {5, 5}, {26, 5}, {5, 26}, {26, 26}})
        EXPECT_EQ(look(x, y), 'k') << x << "," << y;
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 3}, {28, 3}, {3, 28}, {28, 28}, {16, 0}})
        EXPECT_EQ(look(x, y), ' ') << x << "," << y;
    // The bar, four pixels wide, on yellow; under it the gap and the dot.
    for (int y = 7; y < 19; ++y) {
        std::string row;
        for (int x = 12; x < 19; ++x) row += look(x, y);
        EXPECT_EQ(row, "yykkkky") << "row " << y;
    }
    EXPECT_EQ(look(15, 21), 'y');
    EXPECT_EQ(look(15, 24), 'k');
    int other = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) other += look(x, y) == '?';
    EXPECT_EQ(other, 0) << "pixels of other colours";
}

TEST_F(Draw, TheStopSignIsARedOctagonWithTheWordInWhite) {
    const rt::IconImage* image = runtime().user().icons().find(LoadIcon(0, IDI_HAND));
    ASSERT_TRUE(image);
    auto look = [&](int x, int y) {
        if (image->mask[size_t(y * 32 + x)]) return ' ';
        const rt::Pixel p = image->pixels.at(x, y);
        return p == rt::rgb_pixel(255, 0, 0) ? 'r' : p == 0xFFFFFF ? 'w' : '?';
    };
    // The corners are cut off straight: clear along the diagonal, red just inside it.
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {0, 7}, {3, 3}, {31, 31}, {24, 31}, {31, 0}, {0, 31}})
        EXPECT_EQ(look(x, y), ' ') << x << "," << y;
    for (const auto& [x, y] : {std::pair{16, 0}, {0, 16}, {31, 15}, {15, 31}, {9, 0}, {5, 5}, {26, 26}})
        EXPECT_EQ(look(x, y), 'r') << x << "," << y;
    // The middle of each side: red edge, white ring, red again inside.
    const std::string down{look(16, 0), look(16, 1), look(16, 2), look(16, 3)};
    const std::string across{look(0, 16), look(1, 16), look(2, 16)};
    EXPECT_EQ(down, "rwrr");
    EXPECT_EQ(across, "rwr");
    // The word: four letters in white, apart by red columns, on red above and below.
    std::string columns;
    for (int x = 2; x < 30; ++x) {
        bool ink = false;
        for (int y = 4; y < 28; ++y) ink = ink || look(x, y) == 'w';
        columns += ink ? '#' : '.';
    }
    int letters = 0;
    for (size_t i = 0; i < columns.size(); ++i) letters += columns[i] == '#' && (i == 0 || columns[i - 1] == '.');
    EXPECT_EQ(letters, 4) << columns;
    int white = 0;
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x) white += look(x, y) == 'w';
    EXPECT_GT(white, 60) << "the letters have body";
    int other = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) other += look(x, y) == '?';
    EXPECT_EQ(other, 0) << "pixels of other colours";
}

TEST_F(Draw, DrawIconIsClippedToTheWindow) {
    HICON icon = LoadIcon(0, IDI_EXCLAMATION);
    ASSERT_TRUE(icon);
    // Half of it lies beyond the right edge of the window: the screen there stays as it was.
    runtime().user().flush();
    POINT edge{400, 0};
    ClientToScreen(window(), &edge);
    const rt::Pixel beyond = runtime().display().screen().at(edge.x + 4, edge.y + 20);
    EXPECT_TRUE(DrawIcon(dc(), 384, 10, icon));
    runtime().user().flush();
    EXPECT_EQ(runtime().display().screen().at(edge.x + 4, edge.y + 20), beyond);
    EXPECT_NE(colours({384, 10, 400, 42}), std::set<COLORREF>{PAPER});
}

TEST_F(Draw, SystemColoursAreTheClassicScheme) {
    struct Case {
        int index;
        COLORREF colour;
    };
    const Case cases[] = {
        {COLOR_BTNFACE, RGB(192, 192, 192)},       {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},  {COLOR_BTNTEXT, RGB(0, 0, 0)},
        {COLOR_WINDOW, RGB(255, 255, 255)},        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_WINDOWFRAME, RGB(0, 0, 0)},         {COLOR_ACTIVECAPTION, RGB(0, 0, 128)},
        {COLOR_CAPTIONTEXT, RGB(255, 255, 255)},   {COLOR_INACTIVECAPTION, RGB(255, 255, 255)},
        {COLOR_INACTIVECAPTIONTEXT, RGB(0, 0, 0)}, {COLOR_GRAYTEXT, RGB(128, 128, 128)},
        {COLOR_BACKGROUND, RGB(0, 128, 128)},      {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)}, {COLOR_ACTIVEBORDER, RGB(192, 192, 192)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetSysColor(c.index), c.colour);
        // The colour's brush paints it, and DeleteObject leaves it alone.
        HBRUSH brush = GetSysColorBrush(c.index);
        ASSERT_TRUE(brush);
        EXPECT_EQ(GetSysColorBrush(c.index), brush);
        EXPECT_TRUE(DeleteObject(brush));
        RECT r{0, 0, 4, 4};
        EXPECT_TRUE(FillRect(dc(), &r, brush));
        EXPECT_EQ(at(2, 2), c.colour);
    }
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT + 1), 0u);
    EXPECT_FALSE(GetSysColorBrush(COLOR_BTNHIGHLIGHT + 1));
}

TEST_F(Draw, FillRectTakesASystemColourIndexPlusOneAsItsBrush) {
    const size_t objects = runtime().user().live_counts().gdi_objects;
    struct Case {
        int index;
        COLORREF colour;
    };
    for (const Case& c : {Case{COLOR_BTNFACE, RGB(192, 192, 192)}, Case{COLOR_BACKGROUND, RGB(0, 128, 128)},
                          Case{COLOR_SCROLLBAR, RGB(192, 192, 192)}, Case{COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
                          Case{COLOR_ACTIVECAPTION, RGB(0, 0, 128)}}) {
        SCOPED_TRACE(c.index);
        paper();
        RECT r{10, 10, 20, 20};
        EXPECT_TRUE(FillRect(dc(), &r, HBRUSH(c.index + 1)));
        EXPECT_EQ(colours(r), std::set<COLORREF>{c.colour});
        EXPECT_EQ(at(20, 20), PAPER);
    }
    // Past the last colour it is no brush at all.
    RECT r{10, 10, 20, 20};
    paper();
    EXPECT_FALSE(FillRect(dc(), &r, HBRUSH(COLOR_BTNHIGHLIGHT + 2)));
    EXPECT_EQ(at(15, 15), PAPER);
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, objects);
}
