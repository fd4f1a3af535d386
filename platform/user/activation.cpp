/*
 * Moves the activation, the keyboard focus and the mouse capture between windows and sends the
 * messages that announce each move. The state is a few window handles and the flag m_app_active,
 * which tells whether the application as a whole is active. A message handler can call back in
 * here or destroy windows, so handles are kept across sends and looked up again, and state is
 * often compared afterwards to see whether a handler changed it. Focus follows activation:
 * set_focus first activates the top-level window around its target.
 */
#include "user/activation.h"

#include "user/user.h"
#include "user/system_menu.h"

namespace rt {

// activate does not ask this itself; next_after and app_activated do, before they choose a window.
bool Activation::can_activate(const Window& w) {
    const bool menu = w.window_class && w.window_class->name == SYSTEM_MENU_CLASS;
    return !w.is_child() && w.visible() && w.enabled() && !menu;
}

bool Activation::activate(HWND hwnd) {
    WindowManager& windows = m_rt.windows();
    Window* w = windows.find(hwnd);
    if (w && w->is_child()) w = windows.top_level(*w);
    if (!w) return false;
    hwnd = w->hwnd;
    const HWND old = m_active;
    if (old == hwnd) {
        windows.bring_to_top(hwnd);
        return true;
    }
    if (old && windows.find(old)) {
        // The old window can refuse by answering FALSE to WM_NCACTIVATE, and m_active is then left
        // alone. Its handlers may also destroy the window about to be activated, hence the second
        // lookup.
        if (!tell_inactive(old, hwnd, true)) return false;
        if (!windows.find(hwnd)) return false;
    }
    m_active = hwnd;
    m_last_active = hwnd;
    windows.bring_to_top(hwnd);
    if (const Window* now_active = windows.find(hwnd)) m_rt.compositor().mark(now_active->rect);
    if (!m_app_active) {
        m_app_active = true;
        send_activate_app(true);
    }
    if (m_active != hwnd) return true;  // someone else took it meanwhile
    m_rt.send(hwnd, WM_NCACTIVATE, TRUE, 0);
    m_rt.send(hwnd, WM_ACTIVATE, WA_ACTIVE, MAKELONG(old.value, 0));
    return true;
}

bool Activation::deactivate_going(HWND hwnd) {
    if (!hwnd || m_active != hwnd) return false;
    // Nothing is active while it hears of it, whatever it answers.
    m_active = 0;
    tell_inactive(hwnd, 0, false);
    return true;
}

void Activation::activate_next(HWND gone, HWND owner) {
    if (m_active) return;  // its last messages activated another already
    if (const HWND next = next_after(gone, owner)) activate(next);
}

void Activation::set_focus(HWND hwnd) {
    if (m_focus == hwnd) return;
    if (hwnd) {
        Window* w = m_rt.windows().find(hwnd);
        if (!w) return;
        const Window* top = m_rt.windows().top_level(*w);
        if (top->hwnd != m_active) {
            // A refused activation leaves the focus where it was.
            if (!activate(top->hwnd)) return;
            if (m_focus == hwnd) return;  // the activation gave it the focus already
        }
    }
    const HWND previous = m_focus;
    // The new focus is stored before either message goes out, so a WM_KILLFOCUS handler may move
    // it again; WM_SETFOCUS is sent only if hwnd still holds the focus and still exists.
    m_focus = hwnd;
    if (previous && m_rt.windows().find(previous)) m_rt.send(previous, WM_KILLFOCUS, WPARAM(hwnd.value), 0);
    if (hwnd && m_focus == hwnd && m_rt.windows().find(hwnd)) m_rt.send(hwnd, WM_SETFOCUS, WPARAM(previous.value), 0);
}

HWND Activation::set_capture(HWND hwnd) {
    const HWND old = m_capture;
    // A handle that names no window leaves the capture as it was.
    if (m_rt.windows().find(hwnd)) m_capture = hwnd;
    return old;
}

void Activation::release_capture() {
    if (!m_capture) return;
    m_capture = 0;
    m_rt.input().pointer_check_pending = true;
}

void Activation::window_disabled(HWND hwnd) {
    const Window* w = m_rt.windows().find(hwnd);
    if (w && within(hwnd, m_focus)) {
        // The dialog's control must be noted before set_focus(0) clears m_focus; focus on the
        // dialog window itself is not noted.
        if (const Window* top = m_rt.windows().top_level(*w); top->dialog && m_focus != top->hwnd)
            top->dialog->last_focus = m_focus;
        set_focus(0);
    }
    if (within(hwnd, m_capture)) m_capture = 0;
}

void Activation::window_destroying(HWND hwnd) {
    // The focus is dropped without WM_KILLFOCUS, also when a descendant holds it. m_active is left
    // to deactivate_going and forget.
    if (within(hwnd, m_focus)) m_focus = 0;
    if (within(hwnd, m_capture)) m_capture = 0;
}

void Activation::forget(HWND hwnd) {
    for (HWND* h : {&m_active, &m_focus, &m_capture, &m_last_active})
        if (*h == hwnd) *h = 0;
}

void Activation::app_deactivated() {
    if (!m_app_active) return;
    const HWND active = m_active;
    if (active && m_rt.windows().find(active) && tell_inactive(active, 0, true)) {
        // After a refusal m_active and m_focus both stay, and app_activated then only repaints the
        // window's active look. m_last_active is kept either way, as the window to return to.
        if (m_active == active) m_active = 0;
        if (const HWND focus = m_focus) {
            m_focus = 0;
            m_rt.send(focus, WM_KILLFOCUS, 0, 0);
        }
    }
    m_app_active = false;
    send_activate_app(false);
}

void Activation::app_activated() {
    if (m_app_active) return;
    // Set before activate runs below, which would otherwise send WM_ACTIVATEAPP a second time.
    m_app_active = true;
    send_activate_app(true);
    if (m_active) {
        // It never let go: repaint its active look.
        if (m_rt.windows().find(m_active)) m_rt.send(m_active, WM_NCACTIVATE, TRUE, 0);
        return;
    }
    // The window that let go gets the activation back, or, when it can no
    // longer have it (hidden meanwhile, say), the one that would follow it.
    const Window* last = m_rt.windows().find(m_last_active);
    if (!last) return;
    const HWND back = can_activate(*last) ? last->hwnd : next_after(last->hwnd, last->owner);
    if (back) activate(back);
}

bool Activation::tell_inactive(HWND old, HWND next, bool may_keep) {
    // With may_keep false the answer is ignored and WM_ACTIVATE follows regardless; a refusal that
    // counts skips it.
    if (!m_rt.send(old, WM_NCACTIVATE, FALSE, 0) && may_keep) return false;
    m_rt.send(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(next.value, 0));
    return true;
}

HWND Activation::next_after(HWND gone, HWND owner) const {
    const WindowManager& windows = m_rt.windows();
    // The owner has first claim, then the first visible top-level window that can be activated; 0
    // means there is none.
    if (const Window* o = windows.find(owner); o && owner != gone && can_activate(*o)) return owner;
    for (const Window& w : windows.visible_top_levels())
        if (w.hwnd != gone && can_activate(w)) return w.hwnd;
    return 0;
}

bool Activation::within(HWND hwnd, HWND h) const {
    return h && (h == hwnd || m_rt.windows().is_descendant(hwnd, h));
}

void Activation::send_activate_app(bool active) {
    // Every top-level window, hidden ones too; a copy, as each may change the order.
    const std::vector<HWND> tops = m_rt.windows().z_order();
    for (HWND h : tops) m_rt.send(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace rt
