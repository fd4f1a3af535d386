// What the standard controls share: their window procedures, the state
// each keeps in its window, the notifications they send their parent, and
// the device contexts they paint and measure with.
//
// A control's procedure may be re-entered, and its window destroyed, by
// anything it sends (a parent that ends its dialog on a click destroys the
// button that sent the click). So a procedure finds its state afresh after
// every message it sends, and notifies its parent as its last act.
#pragma once

#include <windows.h>

#include "user/user.h"

#include <memory>
#include <string>

namespace rt {

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The state of type S that the control keeps in its window, made on first
// use; null when the window does not exist.
template <class S>
S* control_state(HWND hwnd) {
    Window* w = User::get().windows().find(hwnd);
    if (!w) return nullptr;
    if (auto* s = dynamic_cast<S*>(w->control.get())) return s;
    w->control = std::make_unique<S>();
    return static_cast<S*>(w->control.get());
}

// What every standard control keeps beyond its own state: its font.
struct ControlBase : ControlState {
    HFONT font = 0;
};

// Repaints the whole control (without erasing: its WM_PAINT paints it all).
void repaint_control(HWND hwnd);

// The default for the messages that every standard control answers alike,
// as DefWindowProc is the default for the rest, to which it hands them on.
// WM_SETFONT keeps the font (repainting when asked), WM_GETFONT gives it
// back, WM_ENABLE repaints, WM_SETTEXT stores the text and repaints, and
// WM_ERASEBKGND is left to WM_PAINT. `repaint` is how the control shows a
// change, when that is more than its own rectangle.
LRESULT control_default(HWND hwnd, ControlBase& s, UINT msg, WPARAM wParam, LPARAM lParam,
                        void (*repaint)(HWND) = repaint_control);

// WM_COMMAND to the parent: wParam the control's id, lParam the control's
// handle and the notification code.
void notify_parent(HWND hwnd, WORD code);

// The brush the parent wants the control's background painted with
// (WM_CTLCOLOR of the given kind; it may also set the context's colours),
// or 0 when it has no wish.
HBRUSH parent_brush(HWND hwnd, HDC hdc, int kind);

// A client-area signed coordinate pair from a mouse message's lParam.
inline POINT mouse_point(LPARAM lParam) {
    return {int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam))};
}

// The paint cycle of a control: BeginPaint with the control's font selected,
// EndPaint when it goes.
class ControlPaint {
public:
    ControlPaint(HWND hwnd, HFONT font);
    ~ControlPaint();
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;

    HDC dc() const { return m_ps.hdc; }
    const RECT& client() const { return m_client; }
    int width() const { return m_client.right; }
    int height() const { return m_client.bottom; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    RECT m_client{};
    HGDIOBJ m_old_font = 0;
};

// A context for measuring text in the control's font outside a paint.
class MeasureDc {
public:
    MeasureDc(HWND hwnd, HFONT font);
    ~MeasureDc();
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;

    HDC dc() const { return m_dc; }
    int width(const std::string& text, size_t count) const;
    int height() const;

private:
    HWND m_hwnd;
    HDC m_dc = 0;
    HGDIOBJ m_old_font = 0;
};

}  // namespace rt
