// The help window navigates: its jumps (found on the page as the green
// they are painted in) followed by a click or by Tab and Enter, the bar's
// Contents and Back by their buttons and their Alt mnemonics, the caption
// from the file's title, and the reading of @jump lines.
#include "runtime_fixture.h"
#include "user/help_file.h"
#include "user/help_view.h"
#include "user/help_window.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Contents (1) with two jumps, 2 with one to 3, 3 with none.
const std::string NAV_FILE =
    "@help 1\n"
    "@title Fixture Help\n"
    "@topic 1 The Contents\n"
    "Choose a topic.\n"
    "@jump 2 The second topic\n"
    "@jump 3 The third topic\n"
    "@topic 2 Second\n"
    "Text of the second.\n"
    "@jump 3 On to the third\n"
    "@topic 3 Third\n"
    "Text of the third.\n";

// Each test starts on topic 1 of nav.hlp with nothing to go back to. Input is sent as window
// messages, and what came of it is read from the page's topic number, the caption or the painted
// pixels.
class HelpNavigation : public RuntimeTest {
protected:
    // The file goes into the Windows directory, where a bare name is looked for first. The handle
    // serves the whole test because later WinHelp calls reuse the same window. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        std::ofstream(windir() / "nav.hlp", std::ios::binary) << NAV_FILE;
        ASSERT_NE(WinHelp(0, "nav.hlp", HELP_CONTENTS, 0), 0);
        help = rt::find_help_window(runtime().user());
        ASSERT_TRUE(help);
    }

    // Looks the window up again on every call and expects it to be there, so it must not be used
    // once a test has closed Help.
    const rt::Window& window() { return *runtime().user().windows().find(help); }
    // The number that was asked for, which a page about a missing file carries too. Where that
    // matters, tests compare the page's title instead.
    DWORD shown() { return rt::help_page_of(window())->context; }
    std::string caption() {
        char text[256] = "";
        GetWindowText(help, text, sizeof text);
        return text;
    }
    HWND button(int id) { return GetDlgItem(help, id); }
    void key(WPARAM vk) { SendMessage(help, WM_KEYDOWN, vk, 0); }
    // Bit 29 of the parameter says that Alt is held, as it is when a mnemonic is typed.
    void alt(char letter) { SendMessage(help, WM_SYSCHAR, WPARAM(letter), LPARAM(1) << 29); }
    // A click is a press and a release at the same point, in client coordinates of the help
    // window, with x in the low word and y in the high word.
    void click(POINT p) {
        SendMessage(help, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessage(help, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // The point is in the button's own client coordinates, a little inside its corner, so it does
    // not depend on where the bar places the button.
    void click_button(int id) {
        SendMessage(button(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessage(button(id), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }

    // The client area's pixels, as painted.
    struct Client {
        // Borrowed from the window, so take a new Client after anything that may repaint or resize
        // it and do not keep this one.
        const rt::Canvas* canvas;
        rt::Rect rect;  // within the canvas
        rt::Pixel at(int x, int y) const { return canvas->at(rect.left + x, rect.top + y); }
    };
    Client client() {
        UpdateWindow(help);
        const rt::Window& w = window();
        return {w.surface.get(), runtime().user().windows().client_rect(w).offset(-w.rect.left, -w.rect.top)};
    }

    // Each jump on the page: the box round its green pixels (rows of green
    // at most two rows apart make one jump: the underline of a text with
    // no descender is a row below its letters), in client coordinates.
    std::vector<rt::Rect> jumps() {
        // Works on the painted page alone, so it also proves that the jumps can be seen. Only
        // pixels of exactly the jump colour count, and jumps on the same row would be taken for
        // one.
        const Client c = client();
        const rt::Pixel green = rt::Gdi::to_pixel(rt::HELP_JUMP_COLOR);
        std::vector<rt::Rect> out;
        // Starting at 3 makes the first green row open a new box, so out.back() below is never
        // called on an empty list.
        int blank = 3;  // rows without green since the last with
        for (int y = 0; y < c.rect.height(); ++y) {
            int left = -1, right = -1;
            for (int x = 0; x < c.rect.width(); ++x)
                if (c.at(x, y) == green) {
                    if (left < 0) left = x;
                    // One past the last green pixel, as a rectangle's right edge lies outside it.
                    right = x + 1;
                }
            if (left < 0) {
                ++blank;
                continue;
            }
            // With green in rows 10 to 18 and an underline in row 20, blank is 1 at row 20 and the
            // box grows to bottom 21. If the next green comes in row 26, blank is 5 and a new box
            // begins.
            if (blank > 2) out.push_back({left, y, right, y + 1});
            rt::Rect& r = out.back();
            r = {std::min(r.left, left), r.top, std::max(r.right, right), y + 1};
            blank = 0;
        }
        return out;
    }
    // MAKELPARAM carries only 16 bits of each coordinate, so nothing is lost by cutting them here.
    static POINT pt(int x, int y) { return {int16_t(x), int16_t(y)}; }
    static POINT centre(const rt::Rect& r) { return pt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    HWND help = 0;
};

TEST_F(HelpNavigation, JumpsAreGreenAndUnderlined) {
    const std::vector<rt::Rect> found = jumps();
    ASSERT_EQ(found.size(), 2u);
    const Client c = client();
    const rt::Pixel green = rt::Gdi::to_pixel(rt::HELP_JUMP_COLOR);
    for (const rt::Rect& r : found) {
        // The underline: a green row under the whole text, no letter as wide.
        int longest = 0;
        // Looks for the longest unbroken run of green in any row of the box. Letters have gaps
        // between them, so only an underline reaches from one side to the other.
        for (int y = r.top; y < r.bottom; ++y) {
            int run = 0;
            for (int x = r.left; x < r.right; ++x)
                run = c.at(x, y) == green ? run + 1 : 0, longest = std::max(longest, run);
        }
        // One pixel of tolerance, for a letter that reaches just past the underline.
        EXPECT_GE(longest, r.width() - 1) << "row " << r.top;
    }
}

TEST_F(HelpNavigation, AClickOnAJumpShowsItsTopicAndAClickBesideItNothing) {
    const std::vector<rt::Rect> found = jumps();
    ASSERT_EQ(found.size(), 2u);
    // Level with the second jump but 20 pixels past its text: only the text can be clicked, not
    // the rest of its line.
    click(pt(found[1].right + 20, found[1].top + 2));
    click(pt(found[0].left + 2, found[0].top - 12));  // the line of text above
    EXPECT_EQ(shown(), 1u);
    click(centre(found[1]));
    EXPECT_EQ(shown(), 3u);
    EXPECT_TRUE(jumps().empty()) << "topic 3 has none";

    // Returns to the page with two jumps. The boxes are measured again after every change of page,
    // and at(0) throws if there are none, where an index would be undefined.
    click_button(rt::HELP_CONTENTS_BUTTON);
    click(centre(jumps().at(0)));
    EXPECT_EQ(shown(), 2u);
    ASSERT_EQ(jumps().size(), 1u);
    click(centre(jumps()[0]));
    EXPECT_EQ(shown(), 3u);
}

struct Keys {
    const char* name;
    std::vector<WPARAM> keys;
    DWORD shown;
};

void PrintTo(const Keys& k, std::ostream* os) {
    *os << k.name;
}

class HelpJumpKeys : public HelpNavigation, public ::testing::WithParamInterface<Keys> {};

TEST_P(HelpJumpKeys, TabChoosesAJumpAndEnterFollowsIt) {
    // The keys go to the page one after another, and the choice made by Tab must last until Enter.
    for (WPARAM k : GetParam().keys) key(k);
    EXPECT_EQ(shown(), GetParam().shown);
}

// Topic 1 has two jumps, to 2 and 3. Nothing is chosen at first, so Enter alone stays on 1. The
// third Tab goes round to the first jump, so Enter then shows 2. Tab by itself only chooses and
// leaves the page.
INSTANTIATE_TEST_SUITE_P(Keys, HelpJumpKeys,
                         ::testing::Values(Keys{"enter_alone", {VK_RETURN}, 1},
                                           Keys{"tab_enter", {VK_TAB, VK_RETURN}, 2},
                                           Keys{"tab_tab_enter", {VK_TAB, VK_TAB, VK_RETURN}, 3},
                                           Keys{"round_to_the_first", {VK_TAB, VK_TAB, VK_TAB, VK_RETURN}, 2},
                                           Keys{"tab_only", {VK_TAB, VK_TAB}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpNavigation, TheJumpTabChoseIsMarkedAroundItsText) {
    // Measured before any Tab. The page is short enough not to scroll, so the boxes hold for the
    // whole test.
    const std::vector<rt::Rect> found = jumps();
    ASSERT_EQ(found.size(), 2u);
    const rt::Pixel page = rt::Gdi::to_pixel(GetSysColor(COLOR_WINDOW));
    const rt::Pixel green = rt::Gdi::to_pixel(rt::HELP_JUMP_COLOR);
    // The marks round a jump: neither page nor green, left of its text.
    auto marks_left_of = [&](const rt::Rect& r) {
        // Paints anew on each call, so every check sees the effect of the last key or change of
        // focus.
        const Client c = client();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left - 4; x < r.left; ++x) n += c.at(x, y) != page && c.at(x, y) != green;
        return n;
    };
    EXPECT_EQ(marks_left_of(found[0]) + marks_left_of(found[1]), 0);
    key(VK_TAB);
    EXPECT_GT(marks_left_of(found[0]), 3);
    EXPECT_EQ(marks_left_of(found[1]), 0);
    key(VK_TAB);
    EXPECT_EQ(marks_left_of(found[0]), 0);
    EXPECT_GT(marks_left_of(found[1]), 3);
    // Elsewhere with the keyboard, the page shows no mark; back, it does.
    const HWND other = CreateWindow("Button", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, 0, 0, instance(), nullptr);
    SetActiveWindow(other);
    // The checks after this mean something only if the other window really took the keyboard.
    ASSERT_NE(GetFocus(), help);
    EXPECT_EQ(marks_left_of(found[1]), 0);
    SetActiveWindow(help);
    // The choice itself is kept while the keyboard is elsewhere, only its mark is hidden. No new
    // Tab is needed to bring it back.
    EXPECT_GT(marks_left_of(found[1]), 3);
}

TEST_F(HelpNavigation, TabScrollsTheJumpItChoosesIntoSight) {
    std::string many = "@help 1\n@topic 1 Many\n";
    // Forty jumps make a page taller than the window, so the later ones can be reached only by
    // scrolling.
    for (int i = 0; i < 40; ++i) many += "@jump 2 Jump number " + std::to_string(i) + "\n";
    std::ofstream(windir() / "many.hlp", std::ios::binary) << many + "@topic 2 Two\n";
    ASSERT_NE(WinHelp(0, "many.hlp", HELP_CONTEXT, 1), 0);
    auto pixels = [&] {
        const Client c = client();
        std::vector<rt::Pixel> out;
        for (int y = 0; y < c.rect.height(); ++y)
            for (int x = 0; x < c.rect.width(); ++x) out.push_back(c.at(x, y));
        return out;
    };
    key(VK_TAB);
    const std::vector<rt::Pixel> first = pixels();
    // The first Tab chose jump 0, and these 39 more reach jump 39, the last.
    for (int i = 1; i < 40; ++i) key(VK_TAB);
    const std::vector<rt::Pixel> last = pixels();
    EXPECT_NE(last, first);
    key(VK_END);
    // The End key changes nothing, so Tab had already scrolled as far down as the page goes.
    EXPECT_EQ(pixels(), last) << "scrolled down to the last jump, at the end of the page";
    key(VK_TAB);
    // Going round to jump 0 has to restore both the scroll position and the mark, as every pixel
    // is compared.
    EXPECT_EQ(pixels(), first) << "and up again to the first";
    key(VK_RETURN);
    EXPECT_EQ(shown(), 2u);
}

TEST_F(HelpNavigation, BackReturnsThroughThePagesShownAndIsDisabledAtTheStart) {
    EXPECT_FALSE(IsWindowEnabled(button(rt::HELP_BACK_BUTTON)));
    // With nothing to go back to, neither the mnemonic nor a click on the disabled button may
    // change the page or close the window.
    alt('b');
    click_button(rt::HELP_BACK_BUTTON);
    EXPECT_EQ(shown(), 1u);
    EXPECT_TRUE(IsWindow(help));

    key(VK_TAB);
    key(VK_RETURN);  // 2
    EXPECT_TRUE(IsWindowEnabled(button(rt::HELP_BACK_BUTTON)));
    // The choice starts afresh on each page: one Tab takes the only jump of topic 2.
    key(VK_TAB);
    key(VK_RETURN);  // 3
    ASSERT_EQ(shown(), 3u);
    ASSERT_NE(WinHelp(0, "nav.hlp", HELP_CONTEXT, 2), 0);  // the program asks: remembered too
    ASSERT_NE(WinHelp(0, "nav.hlp", HELP_CONTEXT, 2), 0);  // again: the same page is not remembered twice
    // The pages shown were 1, 2, 3 and 2, so Back gives 3, 2 and 1. Had the repeated request been
    // remembered, this first Back would show 2 again. The mnemonic works in capitals and small
    // letters alike.
    alt('B');
    EXPECT_EQ(shown(), 3u);
    click_button(rt::HELP_BACK_BUTTON);
    EXPECT_EQ(shown(), 2u);
    alt('b');
    EXPECT_EQ(shown(), 1u);
    EXPECT_FALSE(IsWindowEnabled(button(rt::HELP_BACK_BUTTON)));
    alt('b');
    EXPECT_EQ(shown(), 1u);
    EXPECT_EQ(GetFocus(), help) << "the keyboard stays with the page";
}

TEST_F(HelpNavigation, ContentsShowsTheFirstTopicAndBackLeavesIt) {
    ASSERT_NE(WinHelp(0, "nav.hlp", HELP_CONTEXT, 3), 0);
    click_button(rt::HELP_CONTENTS_BUTTON);
    EXPECT_EQ(shown(), 1u);
    EXPECT_EQ(GetFocus(), help) << "the button gave the keyboard back";
    // The pages behind this one are 1 and 3. If Contents remembered the page it was already on,
    // the Back below would show 1 and not 3.
    alt('c');  // on the contents already: nothing more to remember
    alt('b');
    EXPECT_EQ(shown(), 3u);
    alt('c');
    EXPECT_EQ(shown(), 1u);
}

TEST_F(HelpNavigation, ContentsIsDisabledOnAPageFromNoFile) {
    EXPECT_TRUE(IsWindowEnabled(button(rt::HELP_CONTENTS_BUTTON)));
    // The topic number asked for is 1, the same as that of the contents, so only the title can
    // show which page is up.
    ASSERT_NE(WinHelp(0, "nothere.hlp", HELP_CONTEXT, 1), 0);
    EXPECT_EQ(rt::help_page_of(window())->title, "Help File Not Found");
    EXPECT_FALSE(IsWindowEnabled(button(rt::HELP_CONTENTS_BUTTON)));
    alt('c');
    EXPECT_EQ(rt::help_page_of(window())->title, "Help File Not Found");
    alt('b');
    EXPECT_EQ(shown(), 1u) << "back in the file that has contents";
    EXPECT_TRUE(IsWindowEnabled(button(rt::HELP_CONTENTS_BUTTON)));
}

TEST_F(HelpNavigation, TheCaptionIsTheFilesTitleOrItsNameWhenItHasNone) {
    EXPECT_EQ(caption(), "Fixture Help");
    std::ofstream(windir() / "untitled.hlp", std::ios::binary) << "@help 1\n@topic 5 Five\n";
    ASSERT_NE(WinHelp(0, "untitled.hlp", HELP_CONTEXT, 5), 0);
    EXPECT_EQ(caption(), "Brivel Help - UNTITLED.HLP");
    ASSERT_NE(WinHelp(0, "nothere.hlp", HELP_CONTEXT, 5), 0);
    EXPECT_EQ(caption(), "Brivel Help - NOTHERE.HLP");
    // Two steps back, over untitled.hlp to nav.hlp. The caption has to follow the page each time
    // and not stay with the file opened last.
    alt('b');
    alt('b');
    EXPECT_EQ(caption(), "Fixture Help") << "Back shows the caption of the page's own file";
}

TEST(HelpFileJumps, AreReadWithTheirTopicsAndRefusedWhenTheyLeadNowhere) {
    // The jump to topic 2 stands before that topic, so a target may come later in the file. The
    // extra blanks round the number and the text are dropped.
    const rt::HelpFileResult r = rt::parse_help_file("@help 1\n@topic 1 A\n@jump  2   To B  \n@topic 2 B\n@jump 1 A\n");
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->topics[0].paragraphs, (std::vector<rt::HelpParagraph>{{rt::ParagraphKind::JUMP, "To B", 2}}));
    EXPECT_EQ(r.file->topics[1].paragraphs[0].target, 1u);

    const struct {
        std::string text, error;
    } broken[] = {
        {"@help 1\n@jump 1 A\n@topic 1 A\n", "line 2: \"@jump\" outside a topic"},
        {"@help 1\n@topic 1 A\n@jump x A\n", "line 3: a jump's topic must be a decimal number from 0 to 4294967295"},
        {"@help 1\n@topic 1 A\n@jump 1\n", "line 3: the jump to topic 1 has no text"},
        {"@help 1\n@topic 1 A\ntext\n@jump 7 Nowhere\n@topic 2 B\n",
         "line 4: the jump goes to topic 7, which the file does not hold"},
    };
    for (const auto& b : broken) {
        const rt::HelpFileResult bad = rt::parse_help_file(b.text);
        EXPECT_FALSE(bad.file) << b.text;
        EXPECT_EQ(bad.error, b.error) << b.text;
    }
}

// The shipped contents list the other topics as jumps to them.
TEST(HelpFileJumps, TheShippedContentsJumpToEveryOtherTopic) {
    std::ifstream in(std::filesystem::path(BRIVEL_SOURCE_DIR) / "platform/data/control.hlp", std::ios::binary);
    // The extra parentheses round the first argument keep the line from being read as the
    // declaration of a function.
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const rt::HelpFileResult r = rt::parse_help_file(source);
    ASSERT_TRUE(r.file) << r.error;
    EXPECT_EQ(r.file->title, "Screen Saver Help");
    std::vector<DWORD> targets, others;
    for (const rt::HelpParagraph& p : r.file->topics.front().paragraphs)
        if (p.kind == rt::ParagraphKind::JUMP) targets.push_back(p.target);
    // Starts at 1 to leave out the contents topic itself. The lists are compared in order, so the
    // contents must name each other topic once and in the order of the file. A new topic without a
    // jump, or a jump out of place, fails here.
    for (size_t i = 1; i < r.file->topics.size(); ++i) others.push_back(r.file->topics[i].context);
    EXPECT_EQ(targets, others);
}

}  // namespace
