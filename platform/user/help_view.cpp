// The help window's page laid out to the window's width and painted: the
// bar's band, the title band, the text with its jumps, the scroll bar. See
// user/help_view.h.
#include "user/help_view.h"

#include "gdi/font_engine.h"
#include "user/controls/draw3d.h"

namespace rt {

namespace {

constexpr int MARGIN = HELP_MARGIN;
constexpr int BULLET_INDENT = 16;  // a list item's text, right of its bullet
constexpr UINT TEXT_FORMAT = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
constexpr const char* BULLET = "\x95";  // code page 1252's bullet
constexpr const char* FACE = "Helv";

int text_left(const HelpParagraph& p) {
    return MARGIN + (p.kind == ParagraphKind::BULLET ? BULLET_INDENT : 0);
}

HFONT font_for(const HelpView& v, const HelpParagraph& p) {
    switch (p.kind) {
        case ParagraphKind::HEADING:
            return v.heading_font;
        case ParagraphKind::JUMP:
            return v.jump_font;
        default:
            return v.text_font;
    }
}

// The width and height the text takes when wrapped to `width`.
Point measure(HDC dc, HFONT font, const std::string& text, int width) {
    const HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, int16_t(std::clamp(width, 1, 0x7FFF)), 0};
    DrawText(dc, text.c_str(), int(text.size()), &r, TEXT_FORMAT | DT_CALCRECT);
    SelectObject(dc, old);
    return {r.right, r.bottom};
}

// Where each paragraph goes for a text area `width` wide: half a line
// between paragraphs, a whole line above a heading, none between jumps.
void lay_out_text(HDC dc, HelpView& v, int width) {
    v.rects.clear();
    int y = MARGIN;
    for (size_t i = 0; i < v.page.paragraphs.size(); ++i) {
        const HelpParagraph& p = v.page.paragraphs[i];
        if (i > 0) {
            const bool jumps = p.kind == ParagraphKind::JUMP && v.page.paragraphs[i - 1].kind == ParagraphKind::JUMP;
            y += p.kind == ParagraphKind::HEADING ? v.line : jumps ? 2 : v.line / 2;
        }
        const int left = text_left(p);
        const Point size = measure(dc, font_for(v, p), p.text, width - left - MARGIN);
        v.rects.push_back({left, y, left + size.x, y + size.y});
        y += size.y;
    }
    v.text_height = y + MARGIN;
}

RECT rect16(int left, int top, int right, int bottom) {
    auto c = [](int x) { return int16_t(std::clamp(x, -0x8000, 0x7FFF)); };
    return {c(left), c(top), c(right), c(bottom)};
}

HFONT make_font(int points, int weight, bool underline = false) {
    return CreateFont(height_for_points(points), 0, 0, 0, weight, 0, underline ? 1 : 0, 0, ANSI_CHARSET, 0, 0, 0,
                      VARIABLE_PITCH | FF_SWISS, FACE);
}

}  // namespace

void make_fonts(HelpView& v) {
    v.text_font = make_font(10, FW_NORMAL);
    v.heading_font = make_font(10, FW_BOLD);
    v.title_font = make_font(12, FW_BOLD);
    v.jump_font = make_font(10, FW_NORMAL, true);
}

void delete_fonts(HelpView& v) {
    for (HFONT* f : {&v.text_font, &v.heading_font, &v.title_font, &v.jump_font}) {
        if (*f) DeleteObject(*f);
        *f = 0;
    }
}

void lay_out(HWND hwnd, HelpView& v) {
    RECT c;
    GetClientRect(hwnd, &c);
    if (v.laid_out && v.width == c.right && v.height == c.bottom) return;
    v.width = c.right;
    v.height = c.bottom;
    HDC dc = GetDC(hwnd);
    TEXTMETRIC tm{};
    const HGDIOBJ old = SelectObject(dc, v.text_font);
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    v.line = std::max<int>(tm.tmHeight, 1);
    v.band = HELP_BAR_HEIGHT + MARGIN + measure(dc, v.title_font, v.page.title, v.width - 2 * MARGIN).y + MARGIN + 1;
    // The scroll bar is there only when the text is longer than the window,
    // and the text is narrower when it is.
    v.scroll_bar = false;
    lay_out_text(dc, v, v.width);
    if (v.text_height > v.visible()) {
        v.scroll_bar = true;
        lay_out_text(dc, v, v.text_width());
    }
    ReleaseDC(hwnd, dc);
    v.laid_out = true;
    v.scroll = std::clamp(v.scroll, 0, v.max_scroll());
}

void paint(HWND hwnd, HelpView& v) {
    lay_out(hwnd, v);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const HGDIOBJ old = SelectObject(dc, v.text_font);
    draw3d::fill(dc, rect16(0, 0, v.width, v.height), GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);

    // The text first, then the bands over whatever of it was scrolled up
    // under them.
    for (size_t i = 0; i < v.page.paragraphs.size(); ++i) {
        const HelpParagraph& p = v.page.paragraphs[i];
        const Rect at = v.rects[i].offset(0, v.band - v.scroll);
        if (at.bottom <= v.band || at.top >= v.height) continue;
        SelectObject(dc, font_for(v, p));
        SetTextColor(dc, p.kind == ParagraphKind::JUMP ? HELP_JUMP_COLOR : GetSysColor(COLOR_WINDOWTEXT));
        RECT r = rect16(at.left, at.top, v.text_width() - MARGIN, at.bottom);
        DrawText(dc, p.text.c_str(), int(p.text.size()), &r, TEXT_FORMAT);
        if (p.kind == ParagraphKind::BULLET) {
            RECT b = rect16(MARGIN, at.top, MARGIN + BULLET_INDENT, at.top + v.line);
            DrawText(dc, BULLET, 1, &b, DT_SINGLELINE | DT_NOPREFIX);
        }
        if (int(i) == v.focus && GetFocus() == hwnd) {
            RECT f = rect16(at.left - 2, at.top - 1, at.right + 2, at.bottom + 1);
            DrawFocusRect(dc, &f);
        }
    }
    draw3d::fill(dc, rect16(0, 0, v.width, v.band - 1), GetSysColor(COLOR_WINDOW));
    draw3d::fill(dc, rect16(0, HELP_BAR_HEIGHT - 1, v.width, HELP_BAR_HEIGHT), GetSysColor(COLOR_WINDOWFRAME));
    draw3d::fill(dc, rect16(0, v.band - 1, v.width, v.band), GetSysColor(COLOR_WINDOWFRAME));
    SelectObject(dc, v.title_font);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT title = rect16(MARGIN, HELP_BAR_HEIGHT + MARGIN, v.width - MARGIN, v.band - 1);
    DrawText(dc, v.page.title.c_str(), int(v.page.title.size()), &title, TEXT_FORMAT);
    paint_scroll_bar(dc, v.bar());

    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

int jump_at(HWND hwnd, HelpView& v, POINT p) {
    lay_out(hwnd, v);
    if (p.y < v.band || p.x >= v.text_width()) return -1;
    for (size_t i = 0; i < v.rects.size(); ++i)
        if (v.is_jump(int(i)) && v.rects[i].offset(0, v.band - v.scroll).contains({p.x, p.y})) return int(i);
    return -1;
}

}  // namespace rt
