// What kind of message a message is, and the constants of the input rules
// that more than one part of USER applies (the mouse's own delivery, the
// modal loops that read the mouse and the keys themselves).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace rt {

// Two presses at most this far apart (on the same window, near each other)
// are a double click.
inline constexpr uint64_t DOUBLE_CLICK_MS = 500;

inline bool is_double_click(UINT m) {
    return m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}
// A mouse button pressed, the second press of a double click included.
inline bool is_press(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || is_double_click(m);
}
inline bool is_release(UINT m) {
    return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_MBUTTONUP;
}
// Any mouse message, in its client or its non-client form.
inline bool is_mouse(UINT m) {
    return (m >= WM_MOUSEMOVE && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
// A key going down or up, or the character it gave.
inline bool is_key(UINT m) {
    return m >= WM_KEYDOWN && m <= WM_SYSCHAR;
}

// The character that "&x" in a control's or a menu item's text marks,
// upper-cased, or 0 ("&&" is an ampersand, no mark).
inline char mnemonic_of(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        char c[2] = {text[i + 1], 0};
        AnsiUpper(c);
        return c[0];
    }
    return 0;
}

}  // namespace rt
