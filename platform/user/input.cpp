// Input: the display's events become the messages a program sees.
//
// Raw input is queued as it arrives and turned into messages only when the
// program looks into its queue, so that WM_SETCURSOR is sent, and the target
// window chosen, at the moment the program takes the input, as on the
// platform. Mouse input goes to the capturing window, or else to the window
// under the pointer; a window that is disabled (or whose top-level window
// is, as an owner is while its modal dialog runs) gets no mouse input.
// Keys go to the focus window, or as system keys to the active window when
// nothing has the focus.
//
// Before a mouse message is posted the window is asked what lies under the
// pointer (WM_NCHITTEST): on its frame the message takes its non-client
// form (WM_NCLBUTTONDOWN and the rest, with the hit code and the screen
// point); a press on a window of an inactive top-level window first
// activates it, as WM_MOUSEACTIVATE decides. A window under the capture
// gets every mouse message in its client form.
//
// Ctrl+Esc is the system's task-list key: it reaches the active window as
// WM_SYSCOMMAND SC_TASKLIST, never as a key.
#include "user/user.h"

#include "kernel/profile_report.h"
#include "user/frame.h"
#include "user/message_kinds.h"

#include <algorithm>

namespace rt {

namespace {

constexpr int DOUBLE_CLICK_SLOP = 2;  // half of the double-click rectangle

UINT down_message(MouseButton b) {
    switch (b) {
        case MouseButton::left:
            return WM_LBUTTONDOWN;
        case MouseButton::right:
            return WM_RBUTTONDOWN;
        case MouseButton::middle:
            return WM_MBUTTONDOWN;
    }
    return WM_LBUTTONDOWN;
}

int button_vk(MouseButton b) {
    switch (b) {
        case MouseButton::left:
            return VK_LBUTTON;
        case MouseButton::right:
            return VK_RBUTTON;
        case MouseButton::middle:
            return VK_MBUTTON;
    }
    return VK_LBUTTON;
}

}  // namespace

void User::deliver(const InputEvent& event) {
    if (event.kind == InputEvent::Kind::mouse_move && !m_raw_input.empty() &&
        m_raw_input.back().kind == InputEvent::Kind::mouse_move) {
        m_raw_input.back() = event;  // only the latest position matters
        return;
    }
    m_raw_input.push_back(event);
}

bool User::process_raw_input() {
    if (m_input.pointer_check_pending && !m_display.pointer_known()) {
        // The pointer's first report is what the windows hear first.
        m_input.pointer_check_pending = false;
    } else if (m_input.pointer_check_pending) {
        m_input.pointer_check_pending = false;
        const HWND capture = m_activation.capture();
        HWND target = capture ? capture : m_windows.window_from_point(m_input.cursor);
        if (target) {
            post_mouse(WM_MOUSEMOVE, target);
            return true;
        }
    }
    if (m_raw_input.empty()) return false;
    InputEvent e = m_raw_input.front();
    m_raw_input.pop_front();
    // After an input an unreadable settings file is said again, once.
    profile_input_arrived();
    switch (e.kind) {
        case InputEvent::Kind::mouse_move:
        case InputEvent::Kind::pointer_placed:
        case InputEvent::Kind::button_down:
        case InputEvent::Kind::button_up:
            deliver_mouse(e);
            break;
        case InputEvent::Kind::key_down:
        case InputEvent::Kind::key_up:
            deliver_key(e);
            break;
        case InputEvent::Kind::focus_out:
            m_activation.app_deactivated();
            break;
        case InputEvent::Kind::focus_in:
            m_activation.app_activated();
            break;
        case InputEvent::Kind::quit: {
            // The desktop asked a window of the program to close, as its
            // Close command would; a disabled window (the owner of a modal
            // dialog) takes no command.
            const HWND target = e.window ? HWND(e.window) : m_activation.active();
            if (const Window* w = m_windows.find(target); w && !w->is_child() && w->enabled())
                PostMessage(target, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        case InputEvent::Kind::activate:
            desktop_activated(HWND(e.window));
            break;
        case InputEvent::Kind::end:
            // The program's loop ends, and the program with exit code 0.
            PostQuitMessage(0);
            break;
    }
    return true;
}

void User::desktop_activated(HWND hwnd) {
    // The desktop switched to a window of the program. A disabled window
    // (the owner of a modal dialog) hands the activation on to the enabled
    // window in front that it owns, as a click on it would not; or, when
    // that dialog is another program's, the display gives it to that one.
    const Window* w = m_windows.find(hwnd);
    if (!w || w->is_child() || !w->visible()) return;
    if (!w->enabled()) {
        hwnd = 0;
        for (const Window& o : m_windows.visible_top_levels())
            if (o.owner == w->hwnd && o.enabled()) {
                hwnd = o.hwnd;
                break;
            }
        if (!hwnd) m_display.activate_owned_elsewhere(w->hwnd.value);
    }
    if (hwnd) m_activation.activate(hwnd);
}

WPARAM User::mouse_key_state() const {
    WPARAM k = 0;
    if (m_input.keys[VK_LBUTTON]) k |= MK_LBUTTON;
    if (m_input.keys[VK_RBUTTON]) k |= MK_RBUTTON;
    if (m_input.keys[VK_MBUTTON]) k |= MK_MBUTTON;
    if (m_input.keys[VK_SHIFT]) k |= MK_SHIFT;
    if (m_input.keys[VK_CONTROL]) k |= MK_CONTROL;
    return k;
}

void User::post_mouse(UINT message, HWND target) {
    Window* w = m_windows.find(target);
    if (!w) return;
    // A disabled control hands its mouse input to its parent; a disabled
    // top-level window gets none.
    while (w && !w->enabled() && w->is_child()) w = m_windows.find(w->parent);
    if (!w || !w->enabled() || !m_windows.top_level(*w)->enabled()) {
        if (is_press(message)) MessageBeep(0);
        return;
    }
    HWND hwnd = w->hwnd;
    const LPARAM screen_point = MAKELONG(WORD(int16_t(m_input.cursor.x)), WORD(int16_t(m_input.cursor.y)));
    int hit = HTCLIENT;
    if (!m_activation.capture()) {
        // Over another monitor than the screen's, the pointer is over what
        // lies at the nearest point of the screen (see deliver_mouse).
        const Point on_screen{std::clamp(m_input.cursor.x, 0, m_display.width() - 1),
                              std::clamp(m_input.cursor.y, 0, m_display.height() - 1)};
        hit = int16_t(send(hwnd, WM_NCHITTEST, 0, MAKELONG(WORD(int16_t(on_screen.x)), WORD(int16_t(on_screen.y)))));
        if (!m_windows.find(hwnd)) return;
        if (is_press(message)) {
            const HWND top = m_windows.top_level(*m_windows.find(hwnd))->hwnd;
            if (top != m_activation.active()) {
                const LRESULT how = send(hwnd, WM_MOUSEACTIVATE, WPARAM(top.value), MAKELONG(WORD(hit), message));
                if (how != MA_NOACTIVATE && how != MA_NOACTIVATEANDEAT) m_activation.activate(top);
                if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) return;
                if (!m_windows.find(hwnd)) return;
            }
        }
        send(hwnd, WM_SETCURSOR, WPARAM(hwnd.value), MAKELONG(WORD(hit), message));
        if (!m_windows.find(hwnd)) return;
    }
    w = m_windows.find(hwnd);
    QueuedMessage q;
    q.msg.hwnd = hwnd;
    q.msg.time = DWORD(now());
    q.msg.pt = {int16_t(m_input.cursor.x), int16_t(m_input.cursor.y)};
    if (hit == HTCLIENT) {
        // Double clicks in the client area only for the classes that ask for them.
        if (is_double_click(message) && !(w->window_class && (w->window_class->style & CS_DBLCLKS))) {
            message = UINT(message - 2);
            m_input.last_down_was_double = false;
        }
        Rect c = m_windows.client_rect(*w);
        q.msg.message = message;
        q.msg.wParam = mouse_key_state();
        q.msg.lParam = MAKELONG(WORD(int16_t(m_input.cursor.x - c.left)), WORD(int16_t(m_input.cursor.y - c.top)));
    } else {
        q.msg.message = UINT(message - (WM_MOUSEMOVE - WM_NCMOUSEMOVE));
        q.msg.wParam = WPARAM(hit);
        q.msg.lParam = screen_point;
    }
    m_queue.post_input(q);
}

void User::deliver_mouse(const InputEvent& e) {
    // The pointer may be over another monitor than the screen's: the
    // cursor is there, and what it is over is the window at the nearest
    // point of the screen.
    auto target_at = [&](Point at) {
        const HWND capture = m_activation.capture();
        const Point on_screen{std::clamp(at.x, 0, m_display.width() - 1), std::clamp(at.y, 0, m_display.height() - 1)};
        return capture ? capture : m_windows.window_from_point(on_screen);
    };
    if (e.kind == InputEvent::Kind::mouse_move || e.kind == InputEvent::Kind::pointer_placed) {
        const Rect bounds = m_display.pointer_bounds();
        const Point p{std::clamp(e.x, bounds.left, bounds.right - 1), std::clamp(e.y, bounds.top, bounds.bottom - 1)};
        if (p == m_input.cursor) return;  // e.g. the echo of SetCursorPos
        m_input.cursor = p;
        if (HWND t = target_at(p)) post_mouse(WM_MOUSEMOVE, t);
        return;
    }
    // A button acts where the cursor is: a program may have moved it since
    // the display saw the pointer last.
    const Point p = m_input.cursor;
    HWND target = target_at(p);
    const int vk = button_vk(e.button);
    UINT message = down_message(e.button);
    if (e.kind == InputEvent::Kind::button_up) {
        m_input.keys[size_t(vk)] = false;
        message = UINT(message + 1);
    } else {
        m_input.keys[size_t(vk)] = true;
        // A second press soon after the first, near it, on the same window:
        // a double click, unless the window's class does not take them in
        // its client area (post_mouse decides that).
        const uint64_t t = now();
        const bool dbl = target && target == m_input.last_down_window && message == m_input.last_down_message &&
                         !m_input.last_down_was_double && t - m_input.last_down_time <= DOUBLE_CLICK_MS &&
                         std::abs(p.x - m_input.last_down_at.x) <= DOUBLE_CLICK_SLOP &&
                         std::abs(p.y - m_input.last_down_at.y) <= DOUBLE_CLICK_SLOP;
        m_input.last_down_window = target;
        m_input.last_down_message = message;
        m_input.last_down_time = t;
        m_input.last_down_at = p;
        m_input.last_down_was_double = dbl;
        if (dbl) message = UINT(message + 2);
    }
    if (target) post_mouse(message, target);
}

void User::deliver_key(const InputEvent& e) {
    const bool down = e.kind == InputEvent::Kind::key_down;
    const size_t vk = e.vk & 0xFF;
    const bool was_down = m_input.keys[vk];
    m_input.keys[vk] = down;
    if (down && vk == VK_ESCAPE && m_input.keys[VK_CONTROL]) {
        post_task_list(*this);
        return;
    }
    const bool alt = m_input.keys[VK_MENU] || vk == VK_MENU;
    const HWND focus = m_activation.focus();
    const HWND target = focus ? focus : m_activation.active();
    if (!target) return;
    const bool system = alt || vk == VK_F10 || !focus;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    DWORD lparam = 1u | (DWORD(vk) << 16);
    if (alt) lparam |= 1u << 29;
    if (!down)
        lparam |= 3u << 30;
    else if (was_down || e.repeat)
        lparam |= 1u << 30;
    QueuedMessage q;
    q.msg.hwnd = target;
    q.msg.message = message;
    q.msg.wParam = WPARAM(vk);
    q.msg.lParam = LPARAM(lparam);
    q.msg.time = DWORD(now());
    q.msg.pt = {int16_t(m_input.cursor.x), int16_t(m_input.cursor.y)};
    q.ch = down ? e.ch : 0;
    m_queue.post_input(q);
}

void User::window_shown_or_hidden(HWND hwnd) {
    if (const Window* w = m_windows.find(hwnd))
        if (m_windows.window_rect(*w).contains(m_input.cursor)) m_input.pointer_check_pending = true;
    update_input_grab();
}

void User::update_cursor() {
    m_display.set_cursor_visible(m_input.cursor_shape && m_input.show_count >= 0);
}

void User::update_input_grab() {
    bool grab = false;
    for (const Window& w : m_windows.visible_top_levels())
        if ((w.ex_style & WS_EX_TOPMOST) && w.rect.intersect(screen_rect()) == screen_rect()) {
            grab = true;
            break;
        }
    m_display.set_input_grab(grab);
}

}  // namespace rt
