/*
 * entered() queues its events at once, while left() only sets m_left; settle(), run after the
 * batch, turns that into focus_out if no window holds the focus by then.
 */
#include "display/wayland/toplevel_focus.h"

namespace rt::wl {

void ToplevelFocus::push(InputEvent::Kind kind, uint16_t window) {
    InputEvent in;
    in.kind = kind;
    in.window = window;
    m_input.push_back(in);
}

void ToplevelFocus::entered(uint16_t window, bool popup, bool owns_active) {
    m_focused = window;
    if (!m_app_active) {
        m_app_active = true;
        push(InputEvent::Kind::focus_in);
    }
    if (popup || window == m_active) return;
    push(InputEvent::Kind::activate, window);
    if (owns_active) m_raise_due = true;
}

void ToplevelFocus::left(std::optional<uint16_t> window) {
    // A leave for a window that no longer holds the focus changes nothing: after entered(2),
    // left(1) keeps 2 focused.
    if (!window || window == m_focused) {
        m_focused.reset();
        m_left = true;
    }
}

void ToplevelFocus::gone(uint16_t window) {
    if (m_focused == window) m_focused.reset();
}

void ToplevelFocus::settle() {
    if (!m_left) return;
    m_left = false;
    if (m_focused || !m_app_active) return;
    m_app_active = false;
    m_raise_due = false;
    push(InputEvent::Kind::focus_out);
}

}  // namespace rt::wl
