// Activation and the keyboard focus.
//
// Activating a window first asks the active one to let go: a window that
// answers WM_NCACTIVATE(FALSE) with 0 keeps the activation, and the change
// does not happen. When another program takes the activation, the program
// cannot keep it: its active window is asked all the same, and keeps its
// active look (and its focus) when it refuses, but every top-level window
// is told with WM_ACTIVATEAPP(FALSE) that the application lost it.
#include "kernel/runtime.h"

namespace rt {

namespace {

std::vector<HWND> top_levels(const WindowManager& windows) {
    return windows.z_order();
}

void send_activate_app(Runtime& rt, bool active) {
    for (HWND h : top_levels(rt.windows())) rt.send(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace

bool Runtime::activate(HWND hwnd) {
    Window* w = m_windows.find(hwnd);
    if (w && w->is_child()) w = m_windows.top_level(*w);
    if (!w) return false;
    hwnd = w->hwnd;
    const HWND old = m_input.active;
    if (old == hwnd) {
        m_windows.bring_to_top(hwnd);
        return true;
    }
    if (old && m_windows.find(old)) {
        if (!send(old, WM_NCACTIVATE, FALSE, 0)) return false;
        send(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(hwnd.value, 0));
        if (!m_windows.find(hwnd)) return false;
    }
    m_input.active = hwnd;
    m_input.last_active = hwnd;
    m_windows.bring_to_top(hwnd);
    if (const Window* now_active = m_windows.find(hwnd)) m_compositor.mark(now_active->rect);
    if (!m_input.app_active) {
        m_input.app_active = true;
        send_activate_app(*this, true);
    }
    if (m_input.active != hwnd) return true;  // someone else took it meanwhile
    send(hwnd, WM_NCACTIVATE, TRUE, 0);
    send(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELONG(old.value, 0));
    return true;
}

void Runtime::set_focus(HWND hwnd) {
    const HWND old = m_input.focus;
    if (old == hwnd) return;
    if (hwnd) {
        Window* w = m_windows.find(hwnd);
        if (!w) return;
        Window* top = m_windows.top_level(*w);
        if (top->hwnd != m_input.active) {
            if (!activate(top->hwnd)) return;
            if (m_input.focus == hwnd) return;  // the activation gave it the focus already
        }
    }
    const HWND previous = m_input.focus;
    m_input.focus = hwnd;
    if (previous && m_windows.find(previous)) send(previous, WM_KILLFOCUS, WPARAM(hwnd.value), 0);
    if (hwnd && m_input.focus == hwnd && m_windows.find(hwnd)) send(hwnd, WM_SETFOCUS, WPARAM(previous.value), 0);
}

void Runtime::deliver_focus(bool in) {
    if (!in) {
        if (!m_input.app_active) return;
        const HWND active = m_input.active;
        bool kept = false;
        if (active && m_windows.find(active)) {
            kept = !send(active, WM_NCACTIVATE, FALSE, 0);
            if (!kept) {
                send(active, WM_ACTIVATE, WA_INACTIVE, 0);
                if (m_input.active == active) m_input.active = 0;
                if (m_input.focus) {
                    const HWND focus = m_input.focus;
                    m_input.focus = 0;
                    send(focus, WM_KILLFOCUS, 0, 0);
                }
            }
        }
        m_input.app_active = false;
        send_activate_app(*this, false);
        return;
    }
    if (m_input.app_active) return;
    m_input.app_active = true;
    send_activate_app(*this, true);
    HWND back = m_input.active ? m_input.active : m_input.last_active;
    if (!back || !m_windows.find(back)) return;
    if (m_input.active == back) {
        // It never let go: repaint its active look.
        send(back, WM_NCACTIVATE, TRUE, 0);
        return;
    }
    activate(back);
}

}  // namespace rt
