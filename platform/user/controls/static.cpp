// The "Static" class: text (left-aligned, centred or right-aligned, wrapped
// at the control's width, with "&" marking a mnemonic unless SS_NOPREFIX)
// and icons (SS_ICON). An icon static takes the size of its icon whenever
// the icon is set. The background is the parent's WM_CTLCOLOR brush, or
// the button face of the dialogs.
#include "user/controls/control.h"
#include "user/controls/draw3d.h"

namespace rt {

namespace {

struct StaticState : ControlBase {
    HICON icon = 0;
};

DWORD style_of(HWND hwnd) {
    return DWORD(GetWindowLong(hwnd, GWL_STYLE));
}
bool is_icon(HWND hwnd) {
    return (style_of(hwnd) & 0x0F) == SS_ICON;
}

HICON set_icon(HWND hwnd, HICON icon) {
    StaticState* s = control_state<StaticState>(hwnd);
    if (!s) return 0;
    const HICON old = s->icon;
    s->icon = icon;
    if (icon) {
        int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        if (const IconImage* image = User::get().icons().find(icon)) {
            cx = image->pixels.width();
            cy = image->pixels.height();
        }
        const Window* w = User::get().windows().find(hwnd);
        if (w && (w->rect.width() != cx || w->rect.height() != cy))
            MoveWindow(hwnd, w->rect.left, w->rect.top, cx, cy, TRUE);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

UINT text_format(DWORD style) {
    UINT format = DT_WORDBREAK | DT_EXPANDTABS;
    switch (style & 0x0F) {
        case SS_CENTER:
            format |= DT_CENTER;
            break;
        case SS_RIGHT:
            format |= DT_RIGHT;
            break;
        default:
            format |= DT_LEFT;
            break;
    }
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

void paint(HWND hwnd) {
    StaticState* sp = control_state<StaticState>(hwnd);
    if (!sp) return;
    const StaticState s = *sp;
    ControlPaint p(hwnd, s.font);
    if (!p.dc()) return;
    SetTextColor(p.dc(), GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(p.dc(), GetSysColor(COLOR_BTNFACE));
    HBRUSH brush = parent_brush(hwnd, p.dc(), CTLCOLOR_STATIC);
    draw3d::fill_background(p.dc(), p.client(), brush);
    if (is_icon(hwnd)) {
        if (s.icon) DrawIcon(p.dc(), 0, 0, s.icon);
        return;
    }
    const Window* w = User::get().windows().find(hwnd);
    if (!w) return;
    const std::string text = w->text;
    if (!IsWindowEnabled(hwnd)) SetTextColor(p.dc(), GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(p.dc(), TRANSPARENT);
    RECT area = p.client();
    DrawText(p.dc(), text.c_str(), int(text.size()), &area, text_format(style_of(hwnd)));
}

}  // namespace

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    StaticState* s = control_state<StaticState>(hwnd);
    if (!s) return 0;
    switch (msg) {
        case WM_CREATE:
            // An icon static's text names the icon in the program's resources.
            if (is_icon(hwnd)) {
                const Window* w = User::get().windows().find(hwnd);
                if (w && !w->text.empty())
                    if (HICON icon = LoadIcon(w->instance, w->text.c_str())) set_icon(hwnd, icon);
            }
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case STM_SETICON:
            return LRESULT(set_icon(hwnd, HICON(wParam)).value);
        case STM_GETICON:
            return LRESULT(s->icon.value);
        default:
            return control_default(hwnd, *s, msg, wParam, lParam);
    }
}

}  // namespace rt
