// The "Button" class: push buttons (the default one with its thick
// outline), check boxes (automatic or not, two or three states) and group
// boxes.
//
// A press, by the mouse or the space bar, shows the button pushed in; a
// click is a press released over the button. The mouse press takes the
// focus and the capture, so that moving off the button and back shows it
// popping out and in, and a release anywhere else does nothing. An
// automatic check box changes its check mark before the parent hears of the
// click. Group boxes only frame their group: they take neither clicks nor
// the focus, and they paint nothing but their frame and title, so that
// they never cover the controls inside them.
#include "user/controls/control.h"
#include "user/controls/draw3d.h"

namespace rt {

namespace {

constexpr int TEXT_GAP = 4;         // between a check box's box and its text
constexpr int GROUP_TEXT_LEFT = 8;  // where a group box's title starts
constexpr WORD STATE_PUSHED = 0x0004;
constexpr WORD STATE_FOCUS = 0x0008;

struct ButtonState : ControlBase {
    UINT check = 0;
    bool pushed = false;  // shown pressed in (BM_SETSTATE)
    bool focused = false;
    bool tracking = false;    // the mouse pressed it and holds the capture
    bool space_down = false;  // the space bar pressed it
};

enum class Kind { push, check, group };

DWORD button_style(HWND hwnd) {
    return DWORD(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
}

Kind kind_of(DWORD style) {
    switch (style) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return Kind::check;
        case BS_GROUPBOX:
            return Kind::group;
        default:
            return Kind::push;
    }
}

bool three_state(DWORD style) {
    return style == BS_3STATE || style == BS_AUTO3STATE;
}

void redraw(HWND hwnd) {
    if (kind_of(button_style(hwnd)) == Kind::group) {
        // A group box is see-through: what lies under it is painted afresh
        // (the parent's background and the controls in the group).
        const Window* w = User::get().windows().find(hwnd);
        if (w && w->is_child()) {
            const RECT r{int16_t(w->rect.left), int16_t(w->rect.top), int16_t(w->rect.right), int16_t(w->rect.bottom)};
            InvalidateRect(w->parent, &r, TRUE);
            return;
        }
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

void set_pushed(HWND hwnd, ButtonState& s, bool pushed) {
    if (s.pushed == pushed) return;
    s.pushed = pushed;
    redraw(hwnd);
}

// Ends a press without a click (focus lost, mode cancelled).
void cancel_press(HWND hwnd, ButtonState& s) {
    s.space_down = false;
    if (s.tracking) {
        s.tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    set_pushed(hwnd, s, false);
}

void click(HWND hwnd, ButtonState& s) {
    const DWORD style = button_style(hwnd);
    if (style == BS_AUTOCHECKBOX) s.check = s.check ? 0 : 1;
    if (style == BS_AUTO3STATE) s.check = (s.check + 1) % 3;
    if (style == BS_AUTOCHECKBOX || style == BS_AUTO3STATE) redraw(hwnd);
    notify_parent(hwnd, BN_CLICKED);
}

std::string text_of(HWND hwnd) {
    const Window* w = User::get().windows().find(hwnd);
    return w ? w->text : std::string();
}

// The rectangle that single-line text in `area` takes, with the format's
// alignment (DT_CENTER or DT_LEFT; always centred vertically).
RECT text_box(HDC hdc, const std::string& text, const RECT& area, UINT align) {
    RECT calc = area;
    DrawText(hdc, text.c_str(), int(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
    const int w = std::min(calc.right - calc.left, area.right - area.left);
    const int h = std::min(calc.bottom - calc.top, area.bottom - area.top);
    const int left = align == DT_CENTER ? area.left + (area.right - area.left - w) / 2 : area.left;
    const int top = area.top + (area.bottom - area.top - h) / 2;
    return {int16_t(left), int16_t(top), int16_t(left + w), int16_t(top + h)};
}

void paint_push(HWND hwnd, const ButtonState& s, ControlPaint& p) {
    const bool enabled = IsWindowEnabled(hwnd);
    const std::string text = text_of(hwnd);
    const RECT face = draw3d::push_button(p.dc(), p.client(), button_style(hwnd) == BS_DEFPUSHBUTTON, s.pushed);
    SetBkMode(p.dc(), TRANSPARENT);
    SetTextColor(p.dc(), GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    RECT area = face;
    DrawText(p.dc(), text.c_str(), int(text.size()), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s.focused && !text.empty()) {
        RECT focus = text_box(p.dc(), text, face, DT_CENTER);
        InflateRect(&focus, 2, 1);
        IntersectRect(&focus, &focus, &face);
        DrawFocusRect(p.dc(), &focus);
    }
}

void paint_check(HWND hwnd, const ButtonState& s, ControlPaint& p) {
    const bool enabled = IsWindowEnabled(hwnd);
    const bool left_text = (GetWindowLong(hwnd, GWL_STYLE) & BS_LEFTTEXT) != 0;
    const std::string text = text_of(hwnd);
    SetTextColor(p.dc(), GetSysColor(COLOR_BTNTEXT));
    SetBkColor(p.dc(), GetSysColor(COLOR_BTNFACE));
    HBRUSH brush = parent_brush(hwnd, p.dc(), CTLCOLOR_BTN);
    draw3d::fill_background(p.dc(), p.client(), brush);
    const int box_x = left_text ? p.width() - draw3d::CHECK_BOX_SIZE : 0;
    draw3d::check_box(p.dc(), box_x, (p.height() - draw3d::CHECK_BOX_SIZE) / 2, s.check, enabled);
    RECT area{0, 0, int16_t(p.width()), int16_t(p.height())};
    if (left_text)
        area.right = int16_t(box_x - TEXT_GAP);
    else
        area.left = int16_t(draw3d::CHECK_BOX_SIZE + TEXT_GAP);
    SetBkMode(p.dc(), TRANSPARENT);
    if (!enabled) SetTextColor(p.dc(), GetSysColor(COLOR_GRAYTEXT));
    RECT drawn = area;
    DrawText(p.dc(), text.c_str(), int(text.size()), &drawn, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (s.focused && !text.empty()) {
        RECT focus = text_box(p.dc(), text, area, DT_LEFT);
        InflateRect(&focus, 1, 1);
        IntersectRect(&focus, &focus, &p.client());
        DrawFocusRect(p.dc(), &focus);
    }
}

void paint_group(HWND hwnd, ControlPaint& p) {
    const bool enabled = IsWindowEnabled(hwnd);
    const std::string text = text_of(hwnd);
    TEXTMETRIC tm{};
    GetTextMetrics(p.dc(), &tm);
    SetTextColor(p.dc(), GetSysColor(COLOR_BTNTEXT));
    SetBkColor(p.dc(), GetSysColor(COLOR_BTNFACE));
    HBRUSH brush = parent_brush(hwnd, p.dc(), CTLCOLOR_BTN);
    const RECT box{0, int16_t(tm.tmHeight / 2), int16_t(p.width()), int16_t(p.height())};
    draw3d::frame(p.dc(), box, COLORREF(GetSysColor(COLOR_WINDOWFRAME)));
    if (text.empty()) return;
    RECT title{GROUP_TEXT_LEFT, 0, int16_t(p.width() - GROUP_TEXT_LEFT), int16_t(tm.tmHeight)};
    title = text_box(p.dc(), text, title, DT_LEFT);
    // The title sits in a gap of the frame's top edge.
    RECT gap{int16_t(title.left - 2), 0, int16_t(title.right + 2), int16_t(tm.tmHeight)};
    draw3d::fill_background(p.dc(), gap, brush);
    SetBkMode(p.dc(), TRANSPARENT);
    if (!enabled) SetTextColor(p.dc(), GetSysColor(COLOR_GRAYTEXT));
    DrawText(p.dc(), text.c_str(), int(text.size()), &title, DT_LEFT | DT_SINGLELINE);
}

void paint(HWND hwnd) {
    ButtonState* s = control_state<ButtonState>(hwnd);
    if (!s) return;
    const ButtonState state = *s;  // the parent's WM_CTLCOLOR may re-enter
    ControlPaint p(hwnd, state.font);
    if (!p.dc()) return;
    switch (kind_of(button_style(hwnd))) {
        case Kind::push:
            paint_push(hwnd, state, p);
            break;
        case Kind::check:
            paint_check(hwnd, state, p);
            break;
        case Kind::group:
            paint_group(hwnd, p);
            break;
    }
}

LRESULT dialog_code(DWORD style) {
    switch (kind_of(style)) {
        case Kind::push:
            return DLGC_BUTTON | (style == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        case Kind::check:
            return DLGC_BUTTON;
        case Kind::group:
            return DLGC_STATIC;
    }
    return 0;
}

}  // namespace

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = control_state<ButtonState>(hwnd);
    if (!s) return 0;
    const DWORD style = button_style(hwnd);
    const bool group = kind_of(style) == Kind::group;
    switch (msg) {
        case WM_GETDLGCODE:
            return dialog_code(style);
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_ENABLE:
            if (!wParam) cancel_press(hwnd, *s);
            return control_default(hwnd, *s, msg, wParam, lParam, redraw);
        case WM_SETFOCUS:
            if (group) return 0;
            s->focused = true;
            redraw(hwnd);
            return 0;
        case WM_KILLFOCUS:
            s->focused = false;
            cancel_press(hwnd, *s);
            redraw(hwnd);
            return 0;
        case WM_CANCELMODE:
            cancel_press(hwnd, *s);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (group) return 0;
            if (GetFocus() != hwnd) SetFocus(hwnd);
            if (!(s = control_state<ButtonState>(hwnd))) return 0;
            SetCapture(hwnd);
            s->tracking = true;
            set_pushed(hwnd, *s, true);
            return 0;
        case WM_MOUSEMOVE:
            if (s->tracking) {
                RECT rc;
                GetClientRect(hwnd, &rc);
                set_pushed(hwnd, *s, PtInRect(&rc, mouse_point(lParam)) != 0);
            }
            return 0;
        case WM_LBUTTONUP: {
            if (!s->tracking) return 0;
            s->tracking = false;
            ReleaseCapture();
            RECT rc;
            GetClientRect(hwnd, &rc);
            const bool over = PtInRect(&rc, mouse_point(lParam)) != 0;
            set_pushed(hwnd, *s, false);
            if (over) click(hwnd, *s);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && !group && !s->tracking && !(lParam & (1L << 30))) {
                s->space_down = true;
                set_pushed(hwnd, *s, true);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && s->space_down) {
                s->space_down = false;
                const bool was_pushed = s->pushed;
                set_pushed(hwnd, *s, false);
                if (was_pushed) click(hwnd, *s);
            }
            return 0;
        case WM_CHAR:
            return 0;  // the space bar is handled as a key
        case BM_GETCHECK:
            return kind_of(style) == Kind::check ? LRESULT(s->check) : 0;
        case BM_SETCHECK: {
            if (kind_of(style) != Kind::check) return 0;
            const UINT check = three_state(style) ? std::min<UINT>(wParam, 2) : (wParam ? 1 : 0);
            if (check != s->check) {
                s->check = check;
                redraw(hwnd);
            }
            return 0;
        }
        case BM_GETSTATE:
            return LRESULT(s->check | (s->pushed ? STATE_PUSHED : 0) | (s->focused ? STATE_FOCUS : 0));
        case BM_SETSTATE:
            set_pushed(hwnd, *s, wParam != 0);
            return 0;
        case BM_SETSTYLE: {
            const LONG full = GetWindowLong(hwnd, GWL_STYLE);
            SetWindowLong(hwnd, GWL_STYLE, LONG((DWORD(full) & ~DWORD(0x0F)) | (wParam & 0x0F)));
            if (LOWORD(lParam)) redraw(hwnd);
            return 0;
        }
        default:
            return control_default(hwnd, *s, msg, wParam, lParam, redraw);
    }
}

}  // namespace rt
