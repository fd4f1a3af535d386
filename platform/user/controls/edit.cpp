// The "Edit" class: a single-line text field.
//
// The text is the window's own text; the control keeps the selection (an
// anchor and the caret, which is the selection's moving end), the length
// limit and, with ES_AUTOHSCROLL, how far the text is scrolled. Typing
// replaces the selection. A character is refused, with a beep and
// EN_MAXTEXT, when it would pass the limit or, without ES_AUTOHSCROLL,
// when the text would no longer fit in the field. A password field
// (ES_PASSWORD) shows and measures one '*' for each character and never
// draws the text itself. The text may be a password: every buffer that held
// it is wiped as it is given up (a replaced text, a working copy, the
// window's own text when the window goes). Every change of the text, the program's own
// included, is followed by EN_CHANGE.
#include "user/controls/control.h"
#include "user/controls/draw3d.h"

#include "kernel/wipe.h"

#include <algorithm>
#include <cstring>

namespace rt {

namespace {

constexpr int DEFAULT_LIMIT = 30000;
constexpr int MAX_LIMIT = 0xFFFF;
constexpr int MARGIN = 2;  // between the border and the text, each side

struct EditState : ControlBase {
    int anchor = 0;
    int caret = 0;
    int limit = DEFAULT_LIMIT;
    int scroll = 0;  // pixels of text scrolled out at the left
    bool focused = false;
    bool tracking = false;  // a mouse drag is selecting
};

DWORD style_of(HWND hwnd) {
    return DWORD(GetWindowLong(hwnd, GWL_STYLE));
}

std::string& text_of(HWND hwnd) {
    return User::get().windows().find(hwnd)->text;
}

// What the field shows for `text`.
std::string shown(HWND hwnd, const std::string& text) {
    if (style_of(hwnd) & ES_PASSWORD) return std::string(text.size(), '*');
    return text;
}

// Makes `value` the field's text, wiping the old one in its whole buffer
// first: the bytes past a shorter text and a buffer given up for a longer
// one would keep it. `value` is left wiped.
void store_text(HWND hwnd, std::string& value) {
    std::string& text = text_of(hwnd);
    wipe(text);
    text = value;
    wipe(value);
}

int sel_min(const EditState& s) {
    return std::min(s.anchor, s.caret);
}
int sel_max(const EditState& s) {
    return std::max(s.anchor, s.caret);
}

int room(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(0, rc.right - 2 * MARGIN);
}

// Keeps the caret in view (ES_AUTOHSCROLL) and the scroll within the text.
void keep_caret_visible(HWND hwnd, EditState& s) {
    if (!(style_of(hwnd) & ES_AUTOHSCROLL)) {
        s.scroll = 0;
        return;
    }
    MeasureDc m(hwnd, s.font);
    const std::string text = shown(hwnd, text_of(hwnd));
    const int caret_x = m.width(text, size_t(s.caret));
    const int width = room(hwnd);
    if (caret_x - s.scroll > width) s.scroll = caret_x - width;
    if (caret_x < s.scroll) s.scroll = std::max(0, caret_x - width / 3);
    s.scroll = std::clamp(s.scroll, 0, std::max(0, m.width(text, text.size()) - width + 1));
}

void changed_view(HWND hwnd, EditState& s) {
    keep_caret_visible(hwnd, s);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void set_selection(HWND hwnd, EditState& s, int anchor, int caret) {
    const int n = int(text_of(hwnd).size());
    s.anchor = std::clamp(anchor, 0, n);
    s.caret = std::clamp(caret, 0, n);
    changed_view(hwnd, s);
}

void refuse(HWND hwnd) {
    MessageBeep(0);
    notify_parent(hwnd, EN_MAXTEXT);
}

// Replaces the selection with `insert`; false (and nothing changed) when
// the result would pass the limit or not fit.
bool replace_selection(HWND hwnd, EditState& s, const std::string& insert) {
    const std::string& now = text_of(hwnd);
    const int from = sel_min(s), to = sel_max(s);
    if (!insert.empty() && int(now.size()) - (to - from) + int(insert.size()) > s.limit) return false;
    // Built in a buffer of its final size, so that it is never moved.
    std::string next;
    next.reserve(now.size() - size_t(to - from) + insert.size());
    next.append(now, 0, size_t(from)).append(insert).append(now, size_t(to), std::string::npos);
    if (!insert.empty() && !(style_of(hwnd) & ES_AUTOHSCROLL)) {
        MeasureDc m(hwnd, s.font);
        const std::string look = shown(hwnd, next);
        if (m.width(look, look.size()) > room(hwnd)) {
            wipe(next);
            return false;
        }
    }
    store_text(hwnd, next);
    s.anchor = s.caret = from + int(insert.size());
    changed_view(hwnd, s);
    return true;
}

// The character boundary nearest to client x.
int position_at(HWND hwnd, const EditState& s, int x) {
    const std::string text = shown(hwnd, text_of(hwnd));
    MeasureDc m(hwnd, s.font);
    const int target = x - MARGIN + s.scroll;
    int lo = 0, hi = int(text.size());
    while (lo < hi) {  // the first boundary at or right of the target
        const int mid = (lo + hi) / 2;
        if (m.width(text, size_t(mid)) < target)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo > 0 && target - m.width(text, size_t(lo - 1)) < m.width(text, size_t(lo)) - target) --lo;
    return lo;
}

bool shift_down() {
    return GetKeyState(VK_SHIFT) < 0;
}

void move_caret(HWND hwnd, EditState& s, int to, bool extend) {
    set_selection(hwnd, s, extend ? s.anchor : to, to);
}

bool key_down(HWND hwnd, EditState& s, WPARAM vk) {
    const bool extend = shift_down();
    const bool has_sel = s.anchor != s.caret;
    const int n = int(text_of(hwnd).size());
    switch (vk) {
        case VK_LEFT:
        case VK_UP:
            if (!extend && has_sel)
                move_caret(hwnd, s, sel_min(s), false);
            else
                move_caret(hwnd, s, s.caret - 1, extend);
            return false;
        case VK_RIGHT:
        case VK_DOWN:
            if (!extend && has_sel)
                move_caret(hwnd, s, sel_max(s), false);
            else
                move_caret(hwnd, s, s.caret + 1, extend);
            return false;
        case VK_HOME:
            move_caret(hwnd, s, 0, extend);
            return false;
        case VK_END:
            move_caret(hwnd, s, n, extend);
            return false;
        case VK_DELETE:
            if (!has_sel) {
                if (s.caret >= n) return false;
                s.anchor = s.caret + 1;
            }
            return replace_selection(hwnd, s, "");
        default:
            return false;
    }
}

// Returns whether the text changed.
bool character(HWND hwnd, EditState& s, BYTE ch) {
    if (ch == '\b') {
        if (s.anchor == s.caret) {
            if (s.caret == 0) return false;
            s.anchor = s.caret - 1;
        }
        return replace_selection(hwnd, s, "");
    }
    if (ch < 0x20 || ch == 0x7F) return false;
    char buf[2] = {char(ch), 0};
    const DWORD style = style_of(hwnd);
    if (style & ES_UPPERCASE) AnsiUpper(buf);
    if (style & ES_LOWERCASE) AnsiLower(buf);
    if (replace_selection(hwnd, s, buf)) return true;
    refuse(hwnd);
    return false;
}

void paint(HWND hwnd) {
    EditState* sp = control_state<EditState>(hwnd);
    if (!sp) return;
    const EditState s = *sp;
    draw3d::window_border(hwnd, COLORREF(GetSysColor(COLOR_WINDOWFRAME)));
    ControlPaint p(hwnd, s.font);
    if (!p.dc()) return;
    const bool enabled = IsWindowEnabled(hwnd);
    // A disabled field stays white in its frame; only its text turns grey.
    const COLORREF back = GetSysColor(COLOR_WINDOW);
    const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    draw3d::fill(p.dc(), p.client(), back);
    const std::string text = shown(hwnd, text_of(hwnd));
    TEXTMETRIC tm{};
    GetTextMetrics(p.dc(), &tm);
    const int y = (p.height() - tm.tmHeight) / 2;
    const int x0 = MARGIN - s.scroll;
    auto x_at = [&](int i) { return x0 + (i ? int(LOWORD(GetTextExtent(p.dc(), text.data(), i))) : 0); };
    SetBkMode(p.dc(), TRANSPARENT);
    // The selection shows only while the field has the focus.
    const int from = s.focused ? sel_min(s) : 0, to = s.focused ? sel_max(s) : 0;
    const int n = int(text.size());
    SetTextColor(p.dc(), ink);
    if (from > 0) TextOut(p.dc(), x0, y, text.data(), from);
    if (to > from) {
        const RECT band{int16_t(x_at(from)), int16_t(y), int16_t(x_at(to)), int16_t(y + tm.tmHeight)};
        draw3d::fill(p.dc(), band, COLORREF(GetSysColor(COLOR_HIGHLIGHT)));
        SetTextColor(p.dc(), GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOut(p.dc(), band.left, y, text.data() + from, to - from);
        SetTextColor(p.dc(), ink);
    }
    if (n > to) TextOut(p.dc(), x_at(to), y, text.data() + to, n - to);
    if (s.focused && enabled) {
        const int cx = x_at(s.caret);
        const RECT caret{int16_t(cx), int16_t(y), int16_t(cx + 1), int16_t(y + tm.tmHeight)};
        InvertRect(p.dc(), &caret);
    }
}

}  // namespace

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    EditState* s = control_state<EditState>(hwnd);
    if (!s) return 0;
    switch (msg) {
        case WM_CREATE: {
            std::string& text = text_of(hwnd);
            if (int(text.size()) > s->limit) {
                wipe(text.data() + s->limit, text.size() - size_t(s->limit));
                text.resize(size_t(s->limit));
            }
            return 0;
        }
        case WM_NCDESTROY:
            wipe(text_of(hwnd));
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
        case WM_NCPAINT:
            draw3d::window_border(hwnd, COLORREF(GetSysColor(COLOR_WINDOWFRAME)));
            return 0;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_SETFONT: {
            // The caret stays in view in the new font.
            const LRESULT r = control_default(hwnd, *s, msg, wParam, lParam);
            if ((s = control_state<EditState>(hwnd))) keep_caret_visible(hwnd, *s);
            return r;
        }
        case WM_SETTEXT: {
            // Not the default's: the text may be a password, and it has a limit.
            const char* text = static_cast<const char*>(User::get().far_pointer(lParam));
            std::string value(text ? text : "", text ? std::min(std::strlen(text), size_t(s->limit)) : 0);
            store_text(hwnd, value);
            s->anchor = s->caret = 0;
            s->scroll = 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            notify_parent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case WM_SETFOCUS:
            s->focused = true;
            changed_view(hwnd, *s);
            notify_parent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            if (s->tracking) {
                s->tracking = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            notify_parent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != hwnd) SetFocus(hwnd);
            if (!(s = control_state<EditState>(hwnd)) || GetFocus() != hwnd) return 0;
            const int at = position_at(hwnd, *s, mouse_point(lParam).x);
            move_caret(hwnd, *s, at, (wParam & MK_SHIFT) != 0);
            s->tracking = true;
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (s->tracking) move_caret(hwnd, *s, position_at(hwnd, *s, mouse_point(lParam).x), true);
            return 0;
        case WM_LBUTTONUP:
        case WM_CANCELMODE:
            if (s->tracking) {
                s->tracking = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_KEYDOWN:
            if (key_down(hwnd, *s, wParam)) notify_parent(hwnd, EN_CHANGE);
            return 0;
        case WM_CHAR:
            if (character(hwnd, *s, BYTE(wParam))) notify_parent(hwnd, EN_CHANGE);
            return 0;
        case EM_LIMITTEXT:
            s->limit = wParam ? int(wParam) : MAX_LIMIT;
            return 0;
        case EM_SETSEL: {
            const WORD from = LOWORD(lParam), to = HIWORD(lParam);
            if (from == 0xFFFF)
                set_selection(hwnd, *s, s->caret, s->caret);  // no selection; the caret stays
            else
                set_selection(hwnd, *s, from, to == 0xFFFF ? MAX_LIMIT : int(to));
            return TRUE;
        }
        case EM_GETSEL:
            return MAKELONG(sel_min(*s), sel_max(*s));
        default:
            return control_default(hwnd, *s, msg, wParam, lParam);
    }
}

}  // namespace rt
