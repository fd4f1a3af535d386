// The help window's class: its page laid out to the window's width, the
// painting (the title band, the text, the scroll bar), the keys and presses
// that scroll it or close it, and the making of the window. See
// user/help_window.h.
#include "user/help_window.h"

#include "gdi/font_engine.h"
#include "kernel/codepage.h"
#include "user/controls/control.h"
#include "user/controls/draw3d.h"
#include "user/controls/scroll_bar.h"

#include <algorithm>

namespace rt {

namespace {

constexpr int MARGIN = 8;          // around the title, and left and right of the text
constexpr int BULLET_INDENT = 16;  // a list item's text, right of its bullet
constexpr UINT TEXT_FORMAT = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
constexpr const char* BULLET = "\x95";  // code page 1252's bullet
constexpr const char* FACE = "Helv";

struct HelpWindowState : ControlState {
    HelpPage page;
    HFONT text_font = 0;
    HFONT heading_font = 0;
    HFONT title_font = 0;
    int scroll = 0;  // how far the text is scrolled up, in pixels
    // The layout, valid for the client size it was made for.
    bool laid_out = false;
    int width = 0;
    int height = 0;
    int band = 0;           // the title band's height, its line under it included
    int line = 0;           // the height of a line of text
    std::vector<int> tops;  // each paragraph's top within the text
    std::vector<int> heights;
    int text_height = 0;
    bool scroll_bar = false;

    int visible() const { return std::max(0, height - band); }
    int max_scroll() const { return std::max(0, text_height - visible()); }
    int text_width() const { return width - (scroll_bar ? SCROLL_BAR_WIDTH : 0); }
    ScrollBar bar() const {
        if (!scroll_bar) return {};
        return {{width - SCROLL_BAR_WIDTH, band, width, height}, scroll, max_scroll()};
    }
};

HelpWindowState* state_of(HWND hwnd) {
    Window* w = User::get().windows().find(hwnd);
    return w ? dynamic_cast<HelpWindowState*>(w->control.get()) : nullptr;
}

int text_left(const HelpParagraph& p) {
    return MARGIN + (p.kind == ParagraphKind::BULLET ? BULLET_INDENT : 0);
}

HFONT font_for(const HelpWindowState& s, const HelpParagraph& p) {
    return p.kind == ParagraphKind::HEADING ? s.heading_font : s.text_font;
}

int measure(HDC dc, HFONT font, const std::string& text, int width) {
    const HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, int16_t(std::clamp(width, 1, 0x7FFF)), 0};
    DrawText(dc, text.c_str(), int(text.size()), &r, TEXT_FORMAT | DT_CALCRECT);
    SelectObject(dc, old);
    return r.bottom;
}

// Where each paragraph goes for a text area `width` wide: half a line
// between paragraphs, a whole line above a heading.
void lay_out_text(HDC dc, HelpWindowState& s, int width) {
    s.tops.clear();
    s.heights.clear();
    int y = MARGIN;
    for (size_t i = 0; i < s.page.paragraphs.size(); ++i) {
        const HelpParagraph& p = s.page.paragraphs[i];
        if (i > 0) y += p.kind == ParagraphKind::HEADING ? s.line : s.line / 2;
        const int h = measure(dc, font_for(s, p), p.text, width - text_left(p) - MARGIN);
        s.tops.push_back(y);
        s.heights.push_back(h);
        y += h;
    }
    s.text_height = y + MARGIN;
}

void lay_out(HWND hwnd, HelpWindowState& s) {
    RECT c;
    GetClientRect(hwnd, &c);
    if (s.laid_out && s.width == c.right && s.height == c.bottom) return;
    s.width = c.right;
    s.height = c.bottom;
    HDC dc = GetDC(hwnd);
    TEXTMETRIC tm{};
    const HGDIOBJ old = SelectObject(dc, s.text_font);
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    s.line = std::max<int>(tm.tmHeight, 1);
    s.band = MARGIN + measure(dc, s.title_font, s.page.title, s.width - 2 * MARGIN) + MARGIN + 1;
    // The scroll bar is there only when the text is longer than the window,
    // and the text is narrower when it is.
    s.scroll_bar = false;
    lay_out_text(dc, s, s.width);
    if (s.text_height > s.visible()) {
        s.scroll_bar = true;
        lay_out_text(dc, s, s.text_width());
    }
    ReleaseDC(hwnd, dc);
    s.laid_out = true;
    s.scroll = std::clamp(s.scroll, 0, s.max_scroll());
}

RECT rect16(int left, int top, int right, int bottom) {
    auto c = [](int v) { return int16_t(std::clamp(v, -0x8000, 0x7FFF)); };
    return {c(left), c(top), c(right), c(bottom)};
}

void paint(HWND hwnd, HelpWindowState& s) {
    lay_out(hwnd, s);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const HGDIOBJ old = SelectObject(dc, s.text_font);
    draw3d::fill(dc, rect16(0, 0, s.width, s.height), GetSysColor(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));

    // The text first, then the band over whatever of it was scrolled up
    // under the title.
    for (size_t i = 0; i < s.page.paragraphs.size(); ++i) {
        const HelpParagraph& p = s.page.paragraphs[i];
        const int top = s.band + s.tops[i] - s.scroll;
        if (top + s.heights[i] <= s.band || top >= s.height) continue;
        SelectObject(dc, font_for(s, p));
        RECT r = rect16(text_left(p), top, s.text_width() - MARGIN, top + s.heights[i]);
        DrawText(dc, p.text.c_str(), int(p.text.size()), &r, TEXT_FORMAT);
        if (p.kind == ParagraphKind::BULLET) {
            RECT b = rect16(MARGIN, top, MARGIN + BULLET_INDENT, top + s.line);
            DrawText(dc, BULLET, 1, &b, DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    draw3d::fill(dc, rect16(0, 0, s.width, s.band - 1), GetSysColor(COLOR_WINDOW));
    draw3d::fill(dc, rect16(0, s.band - 1, s.width, s.band), GetSysColor(COLOR_WINDOWFRAME));
    SelectObject(dc, s.title_font);
    RECT title = rect16(MARGIN, MARGIN, s.width - MARGIN, s.band - 1);
    DrawText(dc, s.page.title.c_str(), int(s.page.title.size()), &title, TEXT_FORMAT);
    paint_scroll_bar(dc, s.bar());

    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

void scroll_to(HWND hwnd, HelpWindowState& s, int pos) {
    lay_out(hwnd, s);
    pos = std::clamp(pos, 0, s.max_scroll());
    if (pos == s.scroll) return;
    s.scroll = pos;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void scroll_by(HWND hwnd, HelpWindowState& s, ScrollPart part) {
    lay_out(hwnd, s);
    const int page = std::max(s.line, s.visible() - s.line);
    switch (part) {
        case ScrollPart::LINE_UP:
            scroll_to(hwnd, s, s.scroll - s.line);
            break;
        case ScrollPart::LINE_DOWN:
            scroll_to(hwnd, s, s.scroll + s.line);
            break;
        case ScrollPart::PAGE_UP:
            scroll_to(hwnd, s, s.scroll - page);
            break;
        case ScrollPart::PAGE_DOWN:
            scroll_to(hwnd, s, s.scroll + page);
            break;
        default:
            break;
    }
}

HFONT make_font(int points, int weight) {
    return CreateFont(height_for_points(points), 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                      VARIABLE_PITCH | FF_SWISS, FACE);
}

LRESULT CALLBACK help_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HelpWindowState* s = state_of(hwnd);
    switch (msg) {
        case WM_CREATE:
            s = control_state<HelpWindowState>(hwnd);
            s->text_font = make_font(10, FW_NORMAL);
            s->heading_font = make_font(10, FW_BOLD);
            s->title_font = make_font(12, FW_BOLD);
            return 0;
        case WM_DESTROY:
            if (s) {
                for (HFONT* f : {&s->text_font, &s->heading_font, &s->title_font}) {
                    if (*f) DeleteObject(*f);
                    *f = 0;
                }
            }
            return 0;
        case WM_SIZE:
            if (s) s->laid_out = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_PAINT:
            if (!s) break;
            paint(hwnd, *s);
            return 0;
        case WM_KEYDOWN:
            if (!s) break;
            switch (wParam) {
                case VK_UP:
                    scroll_by(hwnd, *s, ScrollPart::LINE_UP);
                    return 0;
                case VK_DOWN:
                    scroll_by(hwnd, *s, ScrollPart::LINE_DOWN);
                    return 0;
                case VK_PRIOR:
                    scroll_by(hwnd, *s, ScrollPart::PAGE_UP);
                    return 0;
                case VK_NEXT:
                    scroll_by(hwnd, *s, ScrollPart::PAGE_DOWN);
                    return 0;
                case VK_HOME:
                    scroll_to(hwnd, *s, 0);
                    return 0;
                case VK_END:
                    lay_out(hwnd, *s);
                    scroll_to(hwnd, *s, s->max_scroll());
                    return 0;
                case VK_ESCAPE:
                    SendMessage(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                default:
                    return 0;
            }
        case WM_LBUTTONDOWN:
            if (!s) break;
            lay_out(hwnd, *s);
            scroll_by(hwnd, *s, s->bar().part_at({int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))}));
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// "Brivel Help - CONTROL.HLP": the file's own name, without its folder.
std::string caption_for(const std::string& file) {
    const size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    for (char& c : name) c = char(cp1252_upper(static_cast<unsigned char>(c)));
    return "Brivel Help - " + name;
}

}  // namespace

void register_help_class(WindowManager& windows) {
    WindowClass cls;
    cls.name = HELP_CLASS;
    cls.proc = help_proc;
    cls.cursor = LoadCursor(0, IDC_ARROW);
    cls.background = GetSysColorBrush(COLOR_WINDOW);
    cls.system = true;
    windows.register_class(std::move(cls));
}

HWND find_help_window(User& rt) {
    const WindowClass* cls = rt.windows().find_class(HELP_CLASS);
    for (HWND h : rt.windows().z_order()) {
        const Window* w = rt.windows().find(h);
        if (w && cls && w->window_class == cls && !w->destroying) return h;
    }
    return 0;
}

const HelpPage* help_page_of(const Window& w) {
    const auto* s = dynamic_cast<const HelpWindowState*>(w.control.get());
    return s && w.window_class && w.window_class->name == HELP_CLASS ? &s->page : nullptr;
}

HWND show_help_page(User& rt, HelpPage page) {
    const std::string caption = caption_for(page.file);
    HWND hwnd = find_help_window(rt);
    if (!hwnd) {
        // The right part of the screen, beside the dialog that asked.
        const int w = rt.display().width(), h = rt.display().height();
        const Rect at{w * 9 / 16, h / 16, w - w / 32, h - h / 16};
        hwnd = CreateWindowEx(0, HELP_CLASS, caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                              at.left, at.top, at.width(), at.height(), 0, 0, 0, nullptr);
        if (!hwnd) return 0;
    } else {
        SetWindowText(hwnd, caption.c_str());
    }
    HelpWindowState* s = state_of(hwnd);
    if (!s) return 0;
    s->page = std::move(page);
    s->scroll = 0;
    s->laid_out = false;
    InvalidateRect(hwnd, nullptr, TRUE);
    if (IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    else
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return IsWindow(hwnd) ? hwnd : HWND(0);
}

}  // namespace rt
