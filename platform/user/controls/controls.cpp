// The registration of the standard control classes, and the helpers that
// their procedures share.
#include "user/controls/controls.h"

#include "user/controls/combobox.h"
#include "user/controls/control.h"

#include <algorithm>
#include <utility>

namespace rt {

// Gives the window manager one class record for each standard control, then one for the combo
// box's drop-down list, which is set up apart because it alone has a class style.
void register_control_classes(WindowManager& windows) {
    const HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    for (auto [name, proc] : {std::pair{"Button", &button_proc},
                              {"Edit", &edit_proc},
                              {"Static", &static_proc},
                              {"ComboBox", &combobox_proc}}) {
        WindowClass cls;
        cls.name = name;
        cls.proc = proc;
        cls.cursor = arrow;
        cls.system = true;
        windows.register_class(std::move(cls));
    }
    // The list a combo box drops.
    WindowClass list;
    list.name = COMBO_LIST_CLASS;
    // Asks for the screen under the list to be kept, so that closing it need not make the windows
    // below repaint.
    list.style = CS_SAVEBITS;
    list.proc = combo_list_proc;
    list.cursor = arrow;
    list.system = true;
    windows.register_class(std::move(list));
}

void repaint_control(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT control_default(HWND hwnd, ControlBase& s, UINT msg, WPARAM wParam, LPARAM lParam, void (*repaint)(HWND)) {
    switch (msg) {
        case WM_ERASEBKGND:
            return TRUE;  // WM_PAINT paints it all
        case WM_SETFONT:
            s.font = HFONT(wParam);
            // The low word of lParam is the sender's redraw flag; with zero the new font shows
            // only at the next paint.
            if (LOWORD(lParam)) repaint(hwnd);
            return 0;
        case WM_GETFONT:
            return LRESULT(s.font.value);
        case WM_ENABLE:
            repaint(hwnd);
            return 0;
        case WM_SETTEXT: {
            // The text must be stored before the repaint, which may draw at once through the
            // control's own function.
            const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            repaint(hwnd);
            return r;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void notify_parent(HWND hwnd, WORD code) {
    const HWND parent = GetParent(hwnd);
    if (!parent) return;
    // The handle goes in the low word, the code in the high word. The parent may destroy the
    // control during this call, so nothing here touches hwnd afterwards.
    SendMessage(parent, WM_COMMAND, WPARAM(GetDlgCtrlID(hwnd)), MAKELONG(hwnd.value, code));
}

HBRUSH parent_brush(HWND hwnd, HDC hdc, int kind) {
    const HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    // The parent's answer carries the brush in its low word. This is a sent message too, so a
    // caller must find its state afresh afterwards.
    return HBRUSH(WORD(SendMessage(parent, WM_CTLCOLOR, WPARAM(hdc.value), MAKELONG(hwnd.value, kind))));
}

ControlPaint::ControlPaint(HWND hwnd, HFONT font) : m_hwnd(hwnd) {
    BeginPaint(hwnd, &m_ps);
    GetClientRect(hwnd, &m_client);
    if (font && m_ps.hdc) m_old_font = SelectObject(m_ps.hdc, font);
}

ControlPaint::~ControlPaint() {
    // The old font goes back before EndPaint gives up the context; zero means that none was
    // replaced.
    if (m_old_font) SelectObject(m_ps.hdc, m_old_font);
    EndPaint(m_hwnd, &m_ps);
}

MeasureDc::MeasureDc(HWND hwnd, HFONT font) : m_hwnd(hwnd), m_dc(GetDC(hwnd)) {
    if (font && m_dc) m_old_font = SelectObject(m_dc, font);
}

MeasureDc::~MeasureDc() {
    if (!m_dc) return;
    if (m_old_font) SelectObject(m_dc, m_old_font);
    ReleaseDC(m_hwnd, m_dc);
}

int MeasureDc::width(const std::string& text, size_t count) const {
    if (!m_dc || count == 0) return 0;
    // A count past the end is cut to the text's length: 10 asked of "abc" measures 3 characters.
    // The low word of the extent is the width.
    return LOWORD(GetTextExtent(m_dc, text.data(), int(std::min(count, text.size()))));
}

int MeasureDc::height() const {
    TEXTMETRIC tm{};
    // Failure gives 0, which the combo's item_height raises to 1 before list_layout divides by it.
    if (!m_dc || !GetTextMetrics(m_dc, &tm)) return 0;
    return tm.tmHeight;
}

}  // namespace rt
