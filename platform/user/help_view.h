// The help window's page as laid out and painted. From the top: the button
// bar (its buttons are child windows of the help window; the bar is the
// band they sit on, with a line under it), the topic's title in bold, both
// staying put, and under them the text, wrapped to the window's width and
// scrolled with the keys or the scroll bar. A jump is green and underlined;
// the one the keyboard chose (Tab) has a dotted focus rectangle round it
// while the window has the keyboard.
//
// The layout is kept for the client size it was made for and made again
// when the size or the page changes (laid_out false).
#pragma once

#include "user/controls/scroll_bar.h"
#include "user/help_window.h"

#include <algorithm>
#include <vector>

namespace rt {

constexpr COLORREF HELP_JUMP_COLOR = RGB(0, 128, 0);
constexpr int HELP_MARGIN = 8;   // around the title and the text
constexpr int HELP_BAR_GAP = 4;  // around and between the bar's buttons
constexpr int HELP_BUTTON_WIDTH = 64;
constexpr int HELP_BUTTON_HEIGHT = 22;
constexpr int HELP_BAR_HEIGHT = HELP_BAR_GAP + HELP_BUTTON_HEIGHT + HELP_BAR_GAP + 1;  // its line included
constexpr size_t HELP_BACK_LIMIT = 50;                                                 // the pages Back remembers

struct HelpView : ControlState {
    HelpPage page;
    std::vector<HelpPage> back;  // the pages shown before, the last one last
    HFONT text_font = 0;
    HFONT heading_font = 0;
    HFONT title_font = 0;
    HFONT jump_font = 0;
    int scroll = 0;  // how far the text is scrolled up, in pixels
    int focus = -1;  // the paragraph of the jump the keyboard chose, or -1
    // The layout, valid for the client size it was made for.
    bool laid_out = false;
    int width = 0;
    int height = 0;
    int band = 0;             // the bar and the title band, the line under the title included
    int line = 0;             // the height of a line of text
    std::vector<Rect> rects;  // each paragraph's text within the text area (top 0 = the text's top)
    int text_height = 0;
    bool scroll_bar = false;

    int visible() const { return std::max(0, height - band); }
    int max_scroll() const { return std::max(0, text_height - visible()); }
    int text_width() const { return width - (scroll_bar ? SCROLL_BAR_WIDTH : 0); }
    ScrollBar bar() const {
        if (!scroll_bar) return {};
        return {{width - SCROLL_BAR_WIDTH, band, width, height}, scroll, max_scroll()};
    }
    bool is_jump(int i) const {
        return i >= 0 && size_t(i) < page.paragraphs.size() && page.paragraphs[size_t(i)].kind == ParagraphKind::JUMP;
    }
};

void make_fonts(HelpView& v);
void delete_fonts(HelpView& v);
void lay_out(HWND hwnd, HelpView& v);
void paint(HWND hwnd, HelpView& v);
// The jump under a point of the client area, as an index into the page's
// paragraphs, or -1.
int jump_at(HWND hwnd, HelpView& v, POINT p);

}  // namespace rt
