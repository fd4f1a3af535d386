// Activation, the keyboard focus and the mouse capture: which windows input
// goes to, and the one place that changes them.
//
// One window is active (a top-level window, or none), the focus is on it or
// on one of its children, and one window may hold the capture. Every change
// goes through the operations below, so the rules are written once: a
// window that loses the activation is told with WM_NCACTIVATE(FALSE), then
// WM_ACTIVATE(WA_INACTIVE); the window activated after one goes is its
// owner, or else the frontmost window that can be active; a window and its
// children let go of the focus and the capture together.
//
// Activating a window first asks the active one to let go: a window that
// answers WM_NCACTIVATE(FALSE) with 0 keeps the activation, and the change
// does not happen. When another program takes the activation, the program
// cannot keep it: its active window is asked all the same, and keeps its
// active look (and its focus) when it refuses, but every top-level window
// is told with WM_ACTIVATEAPP(FALSE) that the application lost it.
#pragma once

#include <windows.h>

namespace rt {

class User;
struct Window;

class Activation {
public:
    explicit Activation(User& rt) : m_rt(rt) {}
    Activation(const Activation&) = delete;
    Activation& operator=(const Activation&) = delete;

    HWND active() const { return m_active; }
    HWND focus() const { return m_focus; }
    HWND capture() const { return m_capture; }

    // Whether the window may become the active one: a visible, enabled
    // top-level window that is not a menu (menus never take the activation).
    static bool can_activate(const Window& w);

    // Makes the top-level window of `hwnd` the active one, in front of the
    // others. False when the active window kept the activation, or `hwnd`
    // went meanwhile.
    bool activate(HWND hwnd);
    // The active window is going (hidden, or being destroyed): it is told,
    // not asked, and nothing is active. False when it was not the active one.
    bool deactivate_going(HWND hwnd);
    // After the active window went: unless something took the activation
    // meanwhile, its owner gets it, or else the frontmost window that can.
    void activate_next(HWND gone, HWND owner);

    // Moves the keyboard focus, activating the window it goes to first.
    void set_focus(HWND hwnd);
    // The mouse capture. SetCapture takes only an existing window; a release
    // makes the window under the pointer hear of it.
    HWND set_capture(HWND hwnd);
    void release_capture();

    // The window is disabled: it and its children lose the focus (a dialog
    // disabled under its focus, by a box it owns, keeps that control as the
    // one to give the focus back to) and the capture.
    void window_disabled(HWND hwnd);
    // The window and its children are being destroyed: they hold the focus
    // and the capture no longer, without being told.
    void window_destroying(HWND hwnd);
    // The window is gone from the window table: nothing here names it.
    void forget(HWND hwnd);

    // Another program took the activation, or gave it back.
    void app_deactivated();
    void app_activated();

private:
    // Tells `old` that it loses the activation to `next`; when `may_keep`, a
    // refusal of WM_NCACTIVATE(FALSE) keeps it, and the answer is false.
    bool tell_inactive(HWND old, HWND next, bool may_keep);
    // The window to activate after `gone`: `owner` when it can be active,
    // else the frontmost window that can, other than `gone`; or 0.
    HWND next_after(HWND gone, HWND owner) const;
    // `h` is `hwnd` or one of its children.
    bool within(HWND hwnd, HWND h) const;
    void send_activate_app(bool active);

    User& m_rt;
    HWND m_active = 0;
    HWND m_focus = 0;
    HWND m_capture = 0;
    HWND m_last_active = 0;  // the window to give the activation back to
    bool m_app_active = false;
};

}  // namespace rt
