// The keyboard's focus among the program's surfaces on the desktop, as the
// compositor moves it, turned into the application's activation.
//
// The focus passes between the program's surfaces without the application
// losing it: a leave and the enter that follows come in one batch of
// events, and only when, after a batch, none of them has the focus did the
// application lose it (focus_out, once; focus_in when it comes back). A
// toplevel that gets the focus and is not the runtime's active window is
// activated, as a click on it would; a popup never is. When the window that
// got it owns the active window (the owner of a modal dialog, clicked), the
// active window is to be raised again (raise_due()), since an owned window
// stays in front of its owner.
#pragma once

#include "display/wayland/input_queue.h"

#include <cstdint>
#include <optional>

namespace rt::wl {

class ToplevelFocus {
public:
    explicit ToplevelFocus(InputQueue& input) : m_input(input) {}

    // The runtime's active window, as the last arrangement said.
    void set_active(uint16_t window) { m_active = window; }
    uint16_t active() const { return m_active; }
    // The window of ours that has the focus, if any.
    std::optional<uint16_t> focused() const { return m_focused; }

    // The focus came to `window`; `owns_active`: it owns the active window.
    void entered(uint16_t window, bool popup, bool owns_active);
    // It left `window` (none: a surface that is gone, ours or not).
    void left(std::optional<uint16_t> window);
    // `window` was taken down: it holds the focus no more.
    void gone(uint16_t window);
    // After a batch of events: whether the application lost the focus.
    void settle();
    // Whether the active window is to be raised, once; asked after settle().
    bool take_raise_due() {
        const bool due = m_raise_due;
        m_raise_due = false;
        return due;
    }

private:
    void push(InputEvent::Kind kind, uint16_t window = 0);

    InputQueue& m_input;
    uint16_t m_active = 0;
    std::optional<uint16_t> m_focused;
    bool m_left = false;       // it left one of ours during this batch
    bool m_app_active = true;  // as the runtime was last told
    bool m_raise_due = false;
};

}  // namespace rt::wl
