// The input API: focus, activation, capture, the cursor and the keys.
#include "kernel/runtime.h"

#include <algorithm>

using rt::Runtime;

HWND WINAPI SetFocus(HWND hwnd) {
    rt::Activation& activation = Runtime::get().activation();
    const HWND old = activation.focus();
    if (hwnd && !Runtime::get().windows().find(hwnd)) return old;
    activation.set_focus(hwnd);
    return old;
}

HWND WINAPI GetFocus(void) {
    return Runtime::get().activation().focus();
}

HWND WINAPI GetActiveWindow(void) {
    return Runtime::get().activation().active();
}

HWND WINAPI SetActiveWindow(HWND hwnd) {
    rt::Activation& activation = Runtime::get().activation();
    const HWND old = activation.active();
    activation.activate(hwnd);
    return old;
}

HWND WINAPI SetCapture(HWND hwnd) {
    return Runtime::get().activation().set_capture(hwnd);
}

void WINAPI ReleaseCapture(void) {
    Runtime::get().activation().release_capture();
}

HWND WINAPI GetCapture(void) {
    return Runtime::get().activation().capture();
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    Runtime& rt = Runtime::get();
    const HCURSOR old = rt.input().cursor_shape;
    rt.input().cursor_shape = cursor;
    rt.update_cursor();
    return old;
}

int WINAPI ShowCursor(BOOL show) {
    Runtime& rt = Runtime::get();
    rt.input().show_count += show ? 1 : -1;
    rt.update_cursor();
    return rt.input().show_count;
}

void WINAPI GetCursorPos(LPPOINT pt) {
    if (!pt) return;
    const rt::Point p = Runtime::get().input().cursor;
    pt->x = int16_t(p.x);
    pt->y = int16_t(p.y);
}

void WINAPI SetCursorPos(int x, int y) {
    Runtime& rt = Runtime::get();
    // The cursor stays on the screen.
    const rt::Point p{std::clamp(x, 0, rt.display().width() - 1), std::clamp(y, 0, rt.display().height() - 1)};
    rt.input().cursor = p;
    rt.display().warp_cursor(p.x, p.y);
}

int WINAPI GetKeyState(int vk) {
    const bool down = Runtime::get().input().keys[size_t(vk & 0xFF)];
    return down ? int(int16_t(0x8000)) : 0;
}
