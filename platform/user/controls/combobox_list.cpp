// The list a combo box drops: its place and size, its parts, its look, and
// the popup window ("ComboLBox") that shows it. See combobox.h.
#include "user/controls/combobox.h"

#include "user/controls/draw3d.h"

#include <algorithm>

namespace rt {

namespace {

constexpr int FIELD_PADDING = 2;  // between the field's frame and its text, above and below
constexpr int TEXT_MARGIN = 2;    // before an entry's text

// The list's state: the combo it shows.
struct ListState : ControlState {
    HWND combo = 0;
};

int item_height(HWND combo, HFONT font) {
    MeasureDc m(combo, font);
    return std::max(1, m.height());
}

void paint_list(HWND hwnd, HWND combo) {
    ComboState* sp = combo ? control_state<ComboState>(combo) : nullptr;
    if (!sp) return;
    const ComboState s = *sp;
    const ListLayout l = list_layout(combo, s);
    ControlPaint p(hwnd, s.font);
    if (!p.dc()) return;
    draw3d::fill(p.dc(), p.client(), COLORREF(GetSysColor(COLOR_WINDOW)));
    SetBkMode(p.dc(), TRANSPARENT);
    const int count = int(s.items.size());
    for (int row = 0; row < l.visible && s.top + row < count; ++row) {
        const int i = s.top + row;
        const RECT r{int16_t(l.rows.left), int16_t(l.rows.top + row * l.item_height), int16_t(l.rows.right),
                     int16_t(l.rows.top + (row + 1) * l.item_height)};
        const bool marked = i == s.highlight;
        if (marked) draw3d::fill(p.dc(), r, COLORREF(GetSysColor(COLOR_HIGHLIGHT)));
        SetTextColor(p.dc(), GetSysColor(marked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = r;
        text.left = int16_t(text.left + TEXT_MARGIN);
        const std::string& t = s.items[size_t(i)].text;
        DrawText(p.dc(), t.c_str(), int(t.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (marked) DrawFocusRect(p.dc(), &r);
    }
    if (l.scrolls) paint_scroll_bar(p.dc(), l.bar);
}

}  // namespace

int field_height(HWND combo, HFONT font) {
    return item_height(combo, font) + 2 * (1 + FIELD_PADDING);
}

ListLayout list_layout(HWND combo, const ComboState& s) {
    ListLayout l;
    l.item_height = item_height(combo, s.font);
    RECT wr;
    GetWindowRect(combo, &wr);
    const int count = int(s.items.size());
    // The list's own border takes a pixel above and below its entries.
    const int room = s.dropped_height - (wr.bottom - wr.top) - 2;
    const int fit = std::max(1, room / l.item_height);
    l.visible = std::clamp(count, 1, fit);
    l.scrolls = count > fit;
    const int width = wr.right - wr.left;
    const int height = l.visible * l.item_height + 2;
    const Rect screen = User::get().screen_rect();
    int y = wr.bottom;
    if (y + height > screen.bottom && wr.top - height >= screen.top) y = wr.top - height;
    l.window = {wr.left, y, wr.left + width, y + height};
    const int inner = std::max(0, width - 2);
    const int bar_width = l.scrolls ? std::min(SCROLL_BAR_WIDTH, inner) : 0;
    l.rows = {0, 0, inner - bar_width, l.visible * l.item_height};
    if (l.scrolls) {
        l.bar.bar = {l.rows.right, 0, inner, l.rows.bottom};
        l.bar.pos = std::clamp(s.top, 0, l.max_top(count));
        l.bar.max = l.max_top(count);
    }
    return l;
}

ListHit list_hit(const ListLayout& l, const ComboState& s, Point client) {
    ListHit hit;
    if (l.scrolls && l.bar.bar.contains(client)) {
        hit.scroll = l.bar.part_at(client);
        return hit;
    }
    if (!l.rows.contains(client)) return hit;
    const int i = s.top + (client.y - l.rows.top) / l.item_height;
    if (i < int(s.items.size())) hit.item = i;
    return hit;
}

HWND make_combo_list(HWND combo, const ListLayout& l) {
    const Window* w = User::get().windows().find(combo);
    if (!w) return 0;
    // Made with the combo as its parent, a popup is owned by the combo's
    // top-level window, in front of which it stays. It is disabled, so that
    // it can never be the active window (when its owner goes, say): the
    // combo holds the capture, and takes the mouse input for it.
    HWND list = CreateWindowEx(WS_EX_TOPMOST, COMBO_LIST_CLASS, "", WS_POPUP | WS_BORDER | WS_DISABLED, l.window.left,
                               l.window.top, l.window.width(), l.window.height(), combo, 0, w->instance, nullptr);
    if (ListState* ls = list ? control_state<ListState>(list) : nullptr) ls->combo = combo;
    return list;
}

LRESULT CALLBACK combo_list_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListState* ls = control_state<ListState>(hwnd);
    if (!ls) return 0;
    const HWND combo = ls->combo;
    switch (msg) {
        case WM_PAINT:
            paint_list(hwnd, combo);
            return 0;
        case WM_ERASEBKGND:
            return TRUE;  // WM_PAINT paints it all
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_DESTROY:
            if (combo) combo_list_gone(combo, hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace rt
