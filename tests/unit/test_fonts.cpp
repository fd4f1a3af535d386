// Fonts and text: resolving the period's face names, the metrics of the
// dialog font, the layout of DrawText (prefixes, line breaks, wrapping,
// tabs), and what TextOut and DrawText leave on the screen.
#include "drawing_fixture.h"

#include "gdi/font_engine.h"
#include "gdi/font_layout.h"
#include "gdi/png.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// Each call makes a new font object that the caller must delete. The height is negative, which
// asks for a character height, not a cell height: 8 points give -11.
HFONT dialog_font(const char* face = "MS Sans Serif", int weight = FW_NORMAL) {
    return CreateFont(rt::height_for_points(8), 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                      VARIABLE_PITCH | FF_SWISS, face);
}

// The built-in font, as the engine gives it when no face file can be found.
std::shared_ptr<const rt::Font> builtin_font() {
    // This finder has no file for any name, so the engine can only fall back on what it carries
    // itself. The shared pointer returned keeps the font alive after the local engine is gone.
    rt::FontEngine engine([](std::string_view, bool, bool) { return std::optional<rt::FaceFile>(); });
    LOGFONT lf{};
    // At this height the cell is 13 pixels high and each character 6 wide. The pixel counts in the
    // layout tests rest on those two numbers, so a change here breaks them all.
    lf.lfHeight = -11;
    return engine.font(lf);
}

// Turns a layout into one string per line, so that a test can compare it with a plain list.
// Undrawn characters such as expanded tabs are included, since the drawn flag is not looked at.
std::vector<std::string> line_texts(const rt::TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.lines) {
        std::string s;
        for (const auto& ch : line.chars) s += char(ch.c);
        out.push_back(s);
    }
    return out;
}

}  // namespace

// ---- Resolution and metrics ----

class Fonts : public RuntimeTest {};

TEST_F(Fonts, ThePeriodsFaceNamesResolveToAnInstalledSansFace) {
    rt::FontEngine& engine = runtime().gdi().fonts();
    // The empty name stands for a request that names no face; it too must end in a real file.
    for (const char* name : {"MS Sans Serif", "Helv", "System", "Arial", ""}) {
        SCOPED_TRACE(name);
        const auto face = engine.resolve(name, false, false);
        // This has to stop the test on failure, because the lines below dereference the result.
        ASSERT_TRUE(face);
        EXPECT_FALSE(face->family.empty());
        EXPECT_TRUE(std::filesystem::exists(face->path)) << face->path;
        EXPECT_FALSE(face->italic);
    }
    // The same list for both dialog names, and a bold face for bold.
    EXPECT_EQ(engine.resolve("MS Sans Serif", false, false)->path, engine.resolve("Helv", false, false)->path);
    // This needs a sans face with a separate bold file on the machine that runs the test; a bold
    // made from the normal file would fail the path check below.
    const auto bold = engine.resolve("MS Sans Serif", true, false);
    ASSERT_TRUE(bold);
    EXPECT_TRUE(bold->bold);
    EXPECT_NE(bold->path, engine.resolve("MS Sans Serif", false, false)->path);
}

// The values are points x 96 / 72, rounded: 8 gives 10.67 and so 11, 10 gives 13.33 and so 13, 12
// gives exactly 16. The minus sign marks a character height.
TEST_F(Fonts, EightPointsAreElevenPixelsOfCharacterHeight) {
    EXPECT_EQ(rt::height_for_points(8), -11);
    EXPECT_EQ(rt::height_for_points(10), -13);
    EXPECT_EQ(rt::height_for_points(12), -16);
}

TEST_F(Fonts, TheDialogFontHasPlausibleMetricsThatNeverChange) {
    HDC dc = CreateCompatibleDC(0);
    TEXTMETRIC first{};
    // The first name comes round again at the end, after its font was deleted, so a font made anew
    // must give the same numbers as before. The alias in the middle must give them too.
    for (const char* face : {"MS Sans Serif", "Helv", "MS Sans Serif"}) {
        SCOPED_TRACE(face);
        HFONT font = dialog_font(face);
        ASSERT_TRUE(font);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(GetTextMetrics(dc, &tm));
        EXPECT_GE(tm.tmHeight, 11);
        EXPECT_LE(tm.tmHeight, 16);
        EXPECT_GE(tm.tmAveCharWidth, 4);
        EXPECT_LE(tm.tmAveCharWidth, 8);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        // Internal leading is the part of the cell above the character height, so taking it off
        // must leave the 11 pixels of the -11 request.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);  // the character height asked for
        EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmWeight, FW_NORMAL);
        EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
        // A height of zero means that nothing has been kept yet. The first round thus compares its
        // metrics with their own copy, and the two later rounds do the real checking.
        if (first.tmHeight == 0) first = tm;
        EXPECT_EQ(std::memcmp(&tm, &first, sizeof tm), 0);
        // The old font goes back into the context first, so the font is not selected anywhere when
        // it is deleted.
        SelectObject(dc, old);
        EXPECT_TRUE(DeleteObject(font));
    }
    DeleteDC(dc);
}

TEST_F(Fonts, TheAverageWidthIsTheRoundedMeanOfTheLetters) {
    HFONT font = dialog_font();
    const auto f = runtime().gdi().font(font);
    int sum = 0;
    for (char c = 'a'; c <= 'z'; ++c) sum += f->advance(c) + f->advance(char(c - 'a' + 'A'));
    // The sum covers 52 letters, so sum / 26 is twice the mean, and adding one before halving
    // rounds it to the nearest pixel. A sum of 286 gives 11, then 12 / 2 = 6, for a mean of 5.5.
    EXPECT_EQ(f->metrics().tmAveCharWidth, (sum / 26 + 1) / 2);
    DeleteObject(font);
}

TEST_F(Fonts, APositiveHeightIsTheCellAndBoldIsHeavier) {
    HDC dc = CreateCompatibleDC(0);
    // A positive height includes the internal leading, unlike the negative one of the dialog font.
    // The result may fall one pixel short of 16 but may not go over it.
    HFONT cell16 = CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Helv");
    HFONT bold = dialog_font("MS Sans Serif", FW_BOLD);
    TEXTMETRIC tm{};
    SelectObject(dc, cell16);
    GetTextMetrics(dc, &tm);
    EXPECT_LE(tm.tmHeight, 16);
    EXPECT_GE(tm.tmHeight, 15);
    SelectObject(dc, bold);
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // Bold strokes are wider: more ink in the same letters.
    auto ink = [](const rt::Font& f) {
        // Adds up the glyph bytes of eight letters. An ink pixel counts as 1, so the sum is the
        // number of ink pixels.
        int n = 0;
        for (char c : std::string("Password")) {
            for (uint8_t b : f.glyph(static_cast<unsigned char>(c)).bits) n += b;
        }
        return n;
    };
    HFONT normal = dialog_font();
    EXPECT_GT(ink(*runtime().gdi().font(bold)), ink(*runtime().gdi().font(normal)));
    // The bold font is still selected here, so the context goes before the fonts do.
    DeleteDC(dc);
    for (HFONT f : {cell16, bold, normal}) DeleteObject(f);
}

TEST_F(Fonts, TheSameRequestSharesOneFont) {
    HFONT a = dialog_font("Helv"), b = dialog_font("Helv");
    // Two objects, each deleted on its own, but both handles must lead to the very same font
    // behind them. The check is on identity, not on equal metrics.
    EXPECT_NE(a, b);
    EXPECT_EQ(runtime().gdi().font(a), runtime().gdi().font(b));
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(Fonts, StockFontsAndADefaultContextFont) {
    HDC dc = CreateCompatibleDC(0);
    TEXTMETRIC tm{};
    // Nothing has been selected into this new context, so these are the metrics of its default
    // font.
    ASSERT_TRUE(GetTextMetrics(dc, &tm));  // the system font
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    EXPECT_GE(tm.tmHeight, 15);
    EXPECT_LE(tm.tmHeight, 16);
    HGDIOBJ var = GetStockObject(ANSI_VAR_FONT);
    ASSERT_TRUE(var);
    SelectObject(dc, var);
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    // Stock fonts outlive DeleteObject.
    EXPECT_TRUE(DeleteObject(var));
    // The font is still selected after the delete call. A normal weight proves that it is still in
    // use, because a fallback to the system font would show as bold.
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    DeleteDC(dc);
}

TEST_F(Fonts, FontObjectsAreDeletedAndADeletedSelectionFallsBackToTheSystemFont) {
    // Taken before the font is made, and compared again after the delete and before the context
    // goes, so that only the font can account for the difference.
    const size_t before = runtime().user().live_counts().gdi_objects;
    HFONT font = dialog_font();
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, before + 1);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, font);
    LOGFONT lf{};
    EXPECT_EQ(GetObject(font, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_TRUE(DeleteObject(font));
    // The object is gone from the count at once, although the context still has it selected.
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, before);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    // The weight tells which font answers: the deleted one was normal, the system font is bold.
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // Measuring text must also go on working with a deleted font selected, not just reading
    // metrics.
    EXPECT_NE(LOWORD(GetTextExtent(dc, "OK", 2)), 0);
    DeleteDC(dc);
    EXPECT_FALSE(CreateFontIndirect(nullptr));
}

TEST(BuiltinFont, StandsInWhenNoFaceFileCanBeHad) {
    for (const auto& finder : std::vector<rt::FaceFinder>{
             [](std::string_view, bool, bool) { return std::optional<rt::FaceFile>(); },
             [](std::string_view, bool, bool) {
                 // This finder succeeds but names a file that does not exist, so a face that
                 // cannot be loaded must end in the same font as a face that was not found.
                 return std::optional<rt::FaceFile>(rt::FaceFile{"/nonexistent/face.ttf", 0, "Gone", false, false});
             }}) {
        rt::FontEngine engine(finder);
        LOGFONT lf{};
        lf.lfHeight = -11;
        const auto font = engine.font(lf);
        ASSERT_TRUE(font);
        // An empty family name is how the built-in font can be told from one loaded from a file.
        EXPECT_EQ(font->family(), "");
        EXPECT_EQ(font->height(), 13);
        EXPECT_EQ(font->metrics().tmAveCharWidth, 6);
        // Every printable character has ink but the blanks; unknown ones draw a box.
        for (int c = 0x21; c < 0x7F; ++c) {
            // The loop runs from 0x21 to 0x7E, which leaves out the space, as that has no ink.
            const auto& bits = font->glyph(static_cast<unsigned char>(c)).bits;
            EXPECT_NE(std::count(bits.begin(), bits.end(), 1), 0) << c;
        }
        EXPECT_EQ(font->glyph(0xC9).bits, font->glyph('E').bits);  // É is drawn as its letter
        const auto& box = font->glyph(0x81).bits;
        EXPECT_NE(std::count(box.begin(), box.end(), 1), 0);
        // Bold widens it, and large sizes scale it.
        lf.lfWeight = FW_BOLD;
        // One pixel more than the 6 of the normal weight.
        EXPECT_EQ(engine.font(lf)->advance('A'), 7);
        lf.lfWeight = FW_NORMAL;
        lf.lfHeight = -24;
        // 26 is twice the 13 pixels of the small size.
        EXPECT_EQ(engine.font(lf)->height(), 26);
    }
}

// ---- Layout ----

TEST(TextLayout, PrefixesMarkTheNextCharacterAndDoubleAmpersandsAreOne) {
    const auto font = builtin_font();
    struct Case {
        const char* text;
        UINT format;
        std::string shown;
        std::string marks;  // '^' under each marked character
    };
    // Pairs are taken from the left. In "&&&x" the first two make one plain ampersand and the
    // third marks the x, so "&x" is shown with the mark in the second place. An ampersand at the
    // very end has nothing to mark and vanishes.
    const Case cases[] = {
        {"&Save", 0, "Save", "^   "},    {"Save &As", 0, "Save As", "     ^ "},
        {"A && B", 0, "A & B", "     "}, {"&&&x", 0, "&x", " ^"},
        {"End&", 0, "End", "   "},       {"&Save", DT_NOPREFIX, "&Save", "     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const rt::TextLayout layout = rt::layout_text(*font, c.text, 400, c.format | DT_SINGLELINE);
        ASSERT_EQ(layout.lines.size(), 1u);
        std::string shown, marks;
        for (const auto& ch : layout.lines[0].chars) {
            shown += char(ch.c);
            marks += ch.marked ? '^' : ' ';
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(marks, c.marks);
        // A prefix takes up no width: "&Save" is 4 x 6 = 24 pixels, but 30 with DT_NOPREFIX, where
        // the ampersand is shown.
        EXPECT_EQ(layout.width, 6 * int(c.shown.size()));
    }
}

TEST(TextLayout, LineBreaksAndWordWrapping) {
    const auto font = builtin_font();  // every character 6 pixels wide
    struct Case {
        const char* text;
        int width;
        UINT format;
        std::vector<std::string> lines;
    };
    // "aaa bbb" is 7 x 6 = 42 pixels, so it fits a width of 42 and breaks at 41. Blanks at a break
    // belong to neither line, a line break at the end adds no empty line, and a word too long for
    // the width is cut where it fills up: four characters in 24 pixels. DT_SINGLELINE overrides
    // both wrapping and line breaks.
    const Case cases[] = {
        {"One\nTwo", 400, 0, {"One", "Two"}},
        {"One\r\nTwo\rThree", 400, 0, {"One", "Two", "Three"}},
        {"One\n\nTwo\n", 400, 0, {"One", "", "Two"}},
        {"One\nTwo", 400, DT_SINGLELINE, {"One\nTwo"}},
        {"aaa bbb ccc", 42, DT_WORDBREAK, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 41, DT_WORDBREAK, {"aaa", "bbb", "ccc"}},
        {"aaa   bbb", 30, DT_WORDBREAK, {"aaa", "bbb"}},
        {"aaa bbb ccc", 42, 0, {"aaa bbb ccc"}},
        {"aaa bbb ccc", 42, DT_WORDBREAK | DT_SINGLELINE, {"aaa bbb ccc"}},
        {"abcdefghij", 24, DT_WORDBREAK, {"abcd", "efgh", "ij"}},
        {"ab abcdefghij", 24, DT_WORDBREAK, {"ab", "abcd", "efgh", "ij"}},
        {"abc", 1, DT_WORDBREAK, {"a", "b", "c"}},
        {"aaa bbb\nccc ddd", 30, DT_WORDBREAK, {"aaa", "bbb", "ccc", "ddd"}},
        {"", 100, DT_WORDBREAK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const rt::TextLayout layout = rt::layout_text(*font, c.text, c.width, c.format);
        EXPECT_EQ(line_texts(layout), c.lines);
        // An empty text has no lines and therefore a height of zero.
        EXPECT_EQ(layout.height, 13 * int(c.lines.size()));
        if (c.format & DT_WORDBREAK && !(c.format & DT_SINGLELINE)) {
            // A line may be too wide only when it is a single character: at width 1 each line
            // still takes one, or the layout would never get to the end of the text.
            for (const auto& line : layout.lines) EXPECT_TRUE(line.width <= c.width || line.chars.size() == 1);
        }
    }
}

TEST(TextLayout, ExpandedTabsMoveToTheNextStopAndDrawNothing) {
    const auto font = builtin_font();  // stops every 8 x 6 = 48 pixels
    // "ab" ends at 12 and the tab takes c to 48. c ends at 54, the next tab goes to 96, and the
    // last one, already on a stop, must still move on a whole stop to 144, where d adds its 6
    // pixels.
    const rt::TextLayout layout = rt::layout_text(*font, "ab\tc\t\td", 400, DT_EXPANDTABS);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& chars = layout.lines[0].chars;
    ASSERT_EQ(chars.size(), 7u);
    EXPECT_EQ(chars[2].x, 12);
    EXPECT_FALSE(chars[2].drawn);
    EXPECT_EQ(chars[3].x, 48);
    EXPECT_EQ(chars[6].x, 144);
    EXPECT_EQ(layout.width, 150);
    // Without DT_EXPANDTABS a tab is one more character.
    EXPECT_EQ(rt::layout_text(*font, "ab\tc", 400, 0).width, 24);
}

// ---- On the screen ----

class TextOnScreen : public DrawingTest {
protected:
    // The base class is built first, so its context is there to select into. Every test in this
    // group draws and measures with the dialog font unless it selects another.
    TextOnScreen() : m_font(dialog_font()) { SelectObject(dc(), m_font); }
    ~TextOnScreen() override {
        // The context still exists here, as the base class is destroyed later. Selecting a stock
        // font first keeps the deleted font from staying selected.
        SelectObject(dc(), GetStockObject(SYSTEM_FONT));
        DeleteObject(m_font);
    }
    int height() {
        TEXTMETRIC tm{};
        GetTextMetrics(dc(), &tm);
        return tm.tmHeight;
    }
    // The low word is the width, the high word the height. An ampersand counts as an ordinary
    // character here, so prefixed texts must be stripped before they are compared.
    int extent(const char* s) { return LOWORD(GetTextExtent(dc(), s, int(std::strlen(s)))); }

private:
    HFONT m_font;
};

TEST_F(TextOnScreen, ColoursAndModesAreKeptAndGivenBack) {
    EXPECT_EQ(GetTextColor(dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(dc()), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc()), OPAQUE);
    // Each setter returns the value it replaces, so two calls in a row show both the default and
    // the first new colour.
    EXPECT_EQ(SetTextColor(dc(), RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc(), RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc(), RGB(7, 8, 9)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc()), RGB(7, 8, 9));
    EXPECT_EQ(SetBkMode(dc(), TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc(), 7), 0);  // no such mode: nothing changes
    EXPECT_EQ(GetBkMode(dc()), TRANSPARENT);
    // Without a valid context the colour call answers with a value that no RGB() gives, while the
    // mode call answers 0.
    EXPECT_EQ(GetTextColor(HDC(0)), 0xFFFFFFFFu);
    EXPECT_EQ(SetBkMode(HDC(0), OPAQUE), 0);
}

TEST_F(TextOnScreen, TextOutDrawsOnlyTheTwoColoursInItsCell) {
    const COLORREF ink = RGB(0, 0, 128), back = RGB(192, 192, 192);
    SetTextColor(dc(), ink);
    SetBkColor(dc(), back);
    const char* text = "Password: The quick brown fox jumps";
    ASSERT_TRUE(TextOut(dc(), 10, 20, text, int(std::strlen(text))));
    const int w = extent(text), h = height();
    // The cell is filled, with no colour but the two: no grey edges.
    EXPECT_EQ(colours({10, 20, int16_t(10 + w), int16_t(20 + h)}), (std::set<COLORREF>{ink, back}));
    // And nothing outside the cell changed.
    EXPECT_EQ(at(9, 25), PAPER);
    // Right and bottom edges are exclusive: the last column of the cell is 10 + w - 1, so this is
    // the first one outside it.
    EXPECT_EQ(at(10 + w, 25), PAPER);
    EXPECT_EQ(at(15, 19), PAPER);
    EXPECT_EQ(at(15, 20 + h), PAPER);
    EXPECT_EQ(HIWORD(GetTextExtent(dc(), text, int(std::strlen(text)))), h);
}

TEST_F(TextOnScreen, TransparentTextLeavesTheBackground) {
    SetBkMode(dc(), TRANSPARENT);
    SetTextColor(dc(), RGB(255, 255, 255));
    TextOut(dc(), 10, 20, "Cancel", 6);
    const RECT cell{10, 20, int16_t(10 + extent("Cancel")), int16_t(20 + height())};
    // The default background colour is white as well. Had the cell been filled, the paper colour
    // would be missing from the set.
    EXPECT_EQ(colours(cell), (std::set<COLORREF>{PAPER, RGB(255, 255, 255)}));
}

TEST_F(TextOnScreen, TheExtentIsTheWidthDrawTextDraws) {
    SetBkColor(dc(), RGB(255, 255, 0));
    SetTextColor(dc(), RGB(255, 255, 0));  // the whole cell in one colour: its box is the text's size
    for (const char* text : {"OK", "Password Options", "&Set Password...", "The screen saver you are using"}) {
        SCOPED_TRACE(text);
        // Repaints the window, so that the box found below belongs to this round's text alone.
        paper();
        RECT r{5, 5, 395, 100};
        const int drawn_h = DrawText(dc(), text, -1, &r, DT_SINGLELINE);
        const RECT box = box_of(RGB(255, 255, 0));
        std::string plain = text;
        // DrawText swallows the prefix but GetTextExtent would count it, so it is taken out before
        // measuring. One is enough, as no text here has more.
        if (const auto amp = plain.find('&'); amp != std::string::npos) plain.erase(amp, 1);
        EXPECT_EQ(box.right - box.left, extent(plain.c_str()));
        EXPECT_EQ(box.bottom - box.top, height());
        EXPECT_EQ(drawn_h, height());
        // The rectangle starts empty, so the size found afterwards comes from the measuring alone.
        RECT calc{5, 5, 5, 5};
        EXPECT_EQ(DrawText(dc(), text, -1, &calc, DT_SINGLELINE | DT_CALCRECT), height());
        EXPECT_EQ(calc.right - calc.left, extent(plain.c_str()));
        EXPECT_EQ(calc.bottom - calc.top, height());
    }
}

TEST_F(TextOnScreen, AMnemonicUnderlinesItsCharacterOnlyAndADoubleAmpersandShowsOne) {
    SetTextColor(dc(), RGB(0, 0, 0));
    SetBkMode(dc(), TRANSPARENT);
    // The two texts start at the same x and 40 rows apart, so row 10 + y of one is compared with
    // row 50 + y of the other.
    RECT a{10, 10, 200, 40}, b{10, 50, 200, 80};
    DrawText(dc(), "&Save", -1, &a, DT_SINGLELINE);
    DrawText(dc(), "Save", -1, &b, DT_SINGLELINE);
    const int h = height(), s_width = extent("S");
    std::vector<int> differing_rows;
    for (int y = 0; y < h; ++y) {
        bool differs = false;
        for (int x = 10; x < 100; ++x) {
            const bool under_s = x < 10 + s_width;
            if (at(x, 10 + y) == at(x, 50 + y)) continue;
            differs = true;
            EXPECT_TRUE(under_s) << "x " << x;       // only under the S
            EXPECT_EQ(at(x, 10 + y), RGB(0, 0, 0));  // and only added ink
        }
        if (differs) differing_rows.push_back(y);
    }
    // All differences lie in one row, so the underline is one pixel thick.
    ASSERT_EQ(differing_rows.size(), 1u);
    TEXTMETRIC tm{};
    GetTextMetrics(dc(), &tm);
    EXPECT_GE(differing_rows[0], tm.tmAscent);  // below the baseline
    // The line spans the full advance width of the S, not just its inked columns.
    for (int x = 10; x < 10 + s_width; ++x) EXPECT_EQ(at(x, 10 + differing_rows[0]), RGB(0, 0, 0));

    // "&&" draws exactly what a lone "&" draws without prefixes.
    RECT c{10, 90, 200, 120}, d{10, 130, 200, 160};
    DrawText(dc(), "A && B", -1, &c, DT_SINGLELINE);
    DrawText(dc(), "A & B", -1, &d, DT_SINGLELINE | DT_NOPREFIX);
    for (int y = 0; y < h; ++y)
        for (int x = 10; x < 100; ++x) ASSERT_EQ(at(x, 90 + y), at(x, 130 + y)) << x << "," << y;
    // Two blank areas would also match each other; this makes sure that something was drawn.
    EXPECT_NE(box_of(RGB(0, 0, 0), c).right, 0);
}

TEST_F(TextOnScreen, WordBreakWrapsAtTheWidthAndCalcRectMeasuresTheSameHeight) {
    const char* text =
        "The screen saver you are using is password protected.  You must type in the screen saver password to turn "
        "off the screen saver.";
    SetBkMode(dc(), TRANSPARENT);
    // 140 x 6 / 4 = 210 pixels.
    const int width = 140 * 6 / 4;  // 140 dialog units at six pixels to four units
    RECT calc{20, 10, int16_t(20 + width), 10};
    const int measured = DrawText(dc(), text, -1, &calc, DT_WORDBREAK | DT_CALCRECT);
    // The result is a height in whole lines, so the division below gives the number of lines.
    EXPECT_EQ(measured % height(), 0);
    EXPECT_GE(measured / height(), 3);
    EXPECT_EQ(calc.bottom - calc.top, measured);
    EXPECT_LE(calc.right - calc.left, width);
    EXPECT_EQ(at(30, 30), PAPER);  // CALCRECT draws nothing
    // The box is empty, with a right edge of 0, when the colour is not found.
    EXPECT_EQ(box_of(RGB(0, 0, 0)).right, 0);

    RECT r{20, 10, int16_t(20 + width), 290};
    EXPECT_EQ(DrawText(dc(), text, -1, &r, DT_WORDBREAK), measured);
    const RECT ink = box_of(RGB(0, 0, 0));
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 20 + width);
    EXPECT_LE(ink.bottom, 10 + measured);
    // Ink below the top of the last measured line shows that the height was not overstated by a
    // line.
    EXPECT_GT(ink.bottom, 10 + measured - height());  // the last line has ink
    // Without DT_WORDBREAK it is one line, cut at the rectangle.
    paper();
    // The text has no line feed, so without wrapping it is a single line, however long.
    EXPECT_EQ(DrawText(dc(), text, -1, &r, 0), height());
    EXPECT_EQ(box_of(RGB(0, 0, 0)).right <= 20 + width, true);
}

TEST_F(TextOnScreen, ALineFeedBreaksTheLine) {
    SetBkMode(dc(), TRANSPARENT);
    RECT r{10, 10, 300, 200};
    EXPECT_EQ(DrawText(dc(), "First line\nSecond", -1, &r, 0), 2 * height());
    const RECT ink = box_of(RGB(0, 0, 0));
    EXPECT_GT(ink.bottom, 10 + height());
    // Ink as far right as this would mean that the second line had been drawn on after the first;
    // two pixels are allowed for strokes at the edge.
    EXPECT_LT(ink.right, 10 + extent("First line") + 2);
    // A carriage return with its line feed is one break; taken as two, they would give three
    // lines.
    EXPECT_EQ(DrawText(dc(), "First\r\nSecond", -1, &r, DT_CALCRECT), 2 * height());
    // The rectangle shrinks to the widest line, which is the second.
    EXPECT_EQ(r.right - r.left, extent("Second"));
}

TEST_F(TextOnScreen, DrawTextClipsToItsRectangleUnlessAskedNotTo) {
    SetBkColor(dc(), RGB(255, 255, 255));
    const char* text = "A text much wider than its rectangle";
    // Only 40 by 5 pixels, so the text runs over on the right and below.
    RECT r{50, 50, 90, 55};  // narrower and lower than the text
    DrawText(dc(), text, -1, &r, DT_SINGLELINE);
    EXPECT_EQ(box_of(RGB(255, 255, 255)).left, 50);
    // The two areas adjoin the rectangle at its exclusive edges, x 90 and y 55, so a single pixel
    // too many is noticed.
    const RECT outside_right{90, 40, 400, 80}, outside_below{40, 55, 400, 80};
    EXPECT_EQ(colours(outside_right), std::set<COLORREF>{PAPER});
    EXPECT_EQ(colours(outside_below), std::set<COLORREF>{PAPER});
    DrawText(dc(), text, -1, &r, DT_SINGLELINE | DT_NOCLIP);
    // The same call without clipping reaches the full text width, which shows that the rectangle
    // was what cut it before.
    EXPECT_EQ(box_of(RGB(255, 255, 255)).right, 50 + extent(text));
}

TEST_F(TextOnScreen, LinesAreAlignedInTheRectangle) {
    SetBkColor(dc(), RGB(255, 255, 0));
    const int w = extent("Cancel"), h = height();
    struct Case {
        UINT format;
        int left, top;
    };
    const RECT r{100, 100, 300, 160};
    // The rectangle is 200 wide and 60 high. A text 36 pixels wide would be centred at 100 + (200
    // - 36) / 2 = 182 and, aligned right, start at 300 - 36 = 264.
    const Case cases[] = {
        {DT_SINGLELINE, 100, 100},
        {DT_SINGLELINE | DT_CENTER, 100 + (200 - w) / 2, 100},
        {DT_SINGLELINE | DT_RIGHT, 300 - w, 100},
        {DT_SINGLELINE | DT_VCENTER | DT_CENTER, 100 + (200 - w) / 2, 100 + (60 - h) / 2},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 300 - w, 160 - h},
        {DT_VCENTER, 100, 100},  // only a single line centres vertically
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        paper();
        // DrawText takes a pointer it may write through, so each round gets its own copy.
        RECT box = r;
        DrawText(dc(), "Cancel", -1, &box, c.format);
        const RECT got = box_of(RGB(255, 255, 0));
        EXPECT_EQ(got.left, c.left);
        EXPECT_EQ(got.top, c.top);
        EXPECT_EQ(got.right - got.left, w);
    }
}

TEST_F(TextOnScreen, TabsExpandOnlyWhenAsked) {
    RECT r{10, 10, 390, 100};
    RECT calc = r;
    DrawText(dc(), "a\tb", -1, &calc, DT_CALCRECT | DT_EXPANDTABS);
    TEXTMETRIC tm{};
    GetTextMetrics(dc(), &tm);
    // The a ends before the first stop, so the b starts exactly eight average widths from the
    // left, and its own width completes the sum.
    EXPECT_EQ(calc.right - calc.left, 8 * tm.tmAveCharWidth + extent("b"));
}

// A look at the dialog texts at 8 points, written as a picture for people
// to judge: the prompt's texts in the dialog face on the button face.
TEST_F(TextOnScreen, SampleDialogTextsAreCrisp) {
    paper(RGB(192, 192, 192));
    // With an opaque mode each text would fill its cell with the background colour and bring a
    // third colour into the check below.
    SetBkMode(dc(), TRANSPARENT);
    RECT r{8, 8, int16_t(8 + 140 * 6 / 4), 120};
    DrawText(dc(),
             "The screen saver you are using is password protected.  You must type in the screen saver password "
             "to turn off the screen saver.",
             -1, &r, DT_WORDBREAK);
    RECT l{8, 80, 200, 100};
    DrawText(dc(), "Password:", -1, &l, DT_SINGLELINE);
    RECT ok{8, 100, 68, 120}, cancel{80, 100, 140, 120};
    DrawText(dc(), "OK", -1, &ok, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    DrawText(dc(), "Cancel", -1, &cancel, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT c{8, 130, 300, 150};
    DrawText(dc(), "&Password Protected     &Set Password...", -1, &c, DT_SINGLELINE);
    RECT d{8, 150, 300, 170};
    DrawText(dc(), "Brivel Saver  -  www.example.com  0123456789  \xC9t\xE9 \xA9 1994", -1, &d, DT_SINGLELINE);
    HFONT bold = dialog_font("System", FW_BOLD);
    // Keeps the dialog font, which goes back into the context before the bold font is deleted.
    HGDIOBJ old = SelectObject(dc(), GetStockObject(SYSTEM_FONT));
    RECT e{8, 172, 390, 192};
    DrawText(dc(), "System: The screen saver password is incorrect.", -1, &e, DT_SINGLELINE);
    SelectObject(dc(), bold);
    RECT f{8, 192, 390, 212};
    DrawText(dc(), "8-point bold: Password Options", -1, &f, DT_SINGLELINE);
    SelectObject(dc(), old);
    DeleteObject(bold);

    // Exactly the background and black: a smoothed glyph edge would add a shade in between and
    // fail here.
    EXPECT_EQ(colours({0, 0, 400, 220}), (std::set<COLORREF>{RGB(192, 192, 192), RGB(0, 0, 0)}));
    // The window's top part, three times enlarged so that each pixel shows.
    constexpr int ZOOM = 3;
    rt::Canvas zoomed(400 * ZOOM, 220 * ZOOM);
    for (int y = 0; y < zoomed.height(); ++y)
        for (int x = 0; x < zoomed.width(); ++x) {
            // Whole-number division repeats each pixel in a block of 3 x 3: columns 3, 4 and 5 all
            // read column 1 of the window.
            const COLORREF c = at(x / ZOOM, y / ZOOM);
            // The colour is taken apart and put together again because the canvas stores pixels in
            // a form of its own, not as COLORREF.
            zoomed.set(x, y, rt::rgb_pixel(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    const std::string path = ::testing::TempDir() + "brivel-dialog-texts.png";
    std::string why;
    // The picture itself is not compared with anything; the test fails only if it cannot be
    // written, and then reports the reason. The file stays in the temporary directory afterwards.
    EXPECT_TRUE(rt::write_png(zoomed, path, &why)) << why;
    std::cout << "dialog texts: " << path << "\n";
}
