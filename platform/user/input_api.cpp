// The input API: focus, activation, capture, the cursor and the keys.
#include "user/user.h"

#include <algorithm>
#include <cstring>
#include <string>

using rt::User;

HWND WINAPI SetFocus(HWND hwnd) {
    rt::Activation& activation = User::get().activation();
    const HWND old = activation.focus();
    // A handle that names no window changes nothing and returns the current holder; a null handle
    // skips this check and reaches set_focus.
    if (hwnd && !User::get().windows().find(hwnd)) return old;
    activation.set_focus(hwnd);
    return old;
}

HWND WINAPI GetFocus(void) {
    return User::get().activation().focus();
}

HWND WINAPI GetActiveWindow(void) {
    return User::get().activation().active();
}

HWND WINAPI SetActiveWindow(HWND hwnd) {
    rt::Activation& activation = User::get().activation();
    // Read before activate, which may change it, so the caller gets the previously active window.
    const HWND old = activation.active();
    activation.activate(hwnd);
    return old;
}

HWND WINAPI SetCapture(HWND hwnd) {
    return User::get().activation().set_capture(hwnd);
}

void WINAPI ReleaseCapture(void) {
    User::get().activation().release_capture();
}

HWND WINAPI GetCapture(void) {
    return User::get().activation().capture();
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    User& rt = User::get();
    const HCURSOR old = rt.input().cursor_shape;
    rt.input().cursor_shape = cursor;
    rt.update_cursor();
    return old;
}

int WINAPI ShowCursor(BOOL show) {
    User& rt = User::get();
    // A counter, not a switch: from 0, two hides give -2, and two shows are needed before
    // update_cursor shows the cursor again, which also takes a non-null shape.
    rt.input().show_count += show ? 1 : -1;
    rt.update_cursor();
    return rt.input().show_count;
}

void WINAPI GetCursorPos(LPPOINT pt) {
    if (!pt) return;
    const rt::Point p = User::get().input().cursor;
    pt->x = int16_t(p.x);
    pt->y = int16_t(p.y);
}

void WINAPI SetCursorPos(int x, int y) {
    User& rt = User::get();
    // The cursor stays on the screen.
    const rt::Point p{std::clamp(x, 0, rt.display().width() - 1), std::clamp(y, 0, rt.display().height() - 1)};
    // Stored before the warp, so that when the display reports the same position back,
    // deliver_mouse finds it equal and posts no WM_MOUSEMOVE.
    rt.input().cursor = p;
    rt.display().warp_cursor(p.x, p.y);
}

int WINAPI GetKeyState(int vk) {
    const bool down = User::get().input().keys[size_t(vk & 0xFF)];
    // A held key gives -32768, so callers can test the sign, as run_move_loop does. The state
    // follows the input already processed, not events still waiting in the raw queue.
    return down ? int(int16_t(0x8000)) : 0;
}

namespace {

int copy_text(const std::string& text, LPSTR lpszText, int cbText) {
    // Must precede the subtraction below: a size of 0 would become a huge size_t and lift the
    // limit on the copy.
    if (!lpszText || cbText <= 0) return 0;
    // One byte is kept for the terminator: seven characters into a buffer of 5 copy 4 and return
    // 4.
    const size_t n = std::min(text.size(), static_cast<size_t>(cbText - 1));
    std::memcpy(lpszText, text.data(), n);
    lpszText[n] = 0;
    return static_cast<int>(n);
}

}  // namespace

// Extensions of this runtime (windows.h): the display's reasons why a grab
// may be broken, or why it cannot lock at all, copied as
// GetPrivateProfileString copies a value.
int WINAPI GetInputWarning(LPSTR lpszText, int cbText) {
    return copy_text(User::get().display().input_warning(), lpszText, cbText);
}

int WINAPI GetLockFailure(LPSTR lpszText, int cbText) {
    return copy_text(User::get().display().lock_failure(), lpszText, cbText);
}
