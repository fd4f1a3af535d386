// The move loop. It holds the mouse capture and runs the modal loop
// (user/modal_loop.h) under MSGF_MOVE: the mouse and the keys steer the
// move, and everything else (timers, paints, posted messages) is dispatched
// as usual, so the windows behind keep running. The whole window moves
// with the pointer; a top-level window takes its surface along and needs no
// repainting.
#include "user/move_loop.h"

#include "user/message_kinds.h"
#include "user/modal_loop.h"

namespace rt {

namespace {

constexpr int KEY_STEP = 8;  // pixels an arrow key moves the window

}  // namespace

void run_move_loop(User& rt, HWND hwnd, MoveBy by, Point start) {
    const Window* w = rt.windows().find(hwnd);
    if (!w || !rt.windows().really_visible(*w)) return;
    if (by == MoveBy::mouse && GetKeyState(VK_LBUTTON) >= 0) return;  // released already: nothing to drag
    const Rect original = w->rect;  // in the parent's client coordinates, or the screen's
    const bool child = w->is_child();
    Point keys{0, 0};  // what the arrow keys added
    Point pointer = rt.input().cursor;
    auto place = [&] {
        const int x = original.left + keys.x + pointer.x - start.x;
        const int y = original.top + keys.y + pointer.y - start.y;
        MoveWindow(hwnd, x, y, original.width(), original.height(), child ? TRUE : FALSE);
    };
    SetCapture(hwnd);
    bool done = false, cancelled = false;
    auto going_on = [&] {
        return !done && rt.windows().find(hwnd) && GetCapture() == hwnd;  // the window or the capture may go
    };
    auto take = [&](const MSG& m) {
        if (is_mouse(m.message)) {
            pointer = {m.pt.x, m.pt.y};
            if (m.message == WM_MOUSEMOVE) place();
            if (by == MoveBy::mouse && m.message == WM_LBUTTONUP) done = true;
            if (by == MoveBy::keyboard && (is_press(m.message) || is_release(m.message))) done = true;
            return true;
        }
        if (!is_key(m.message)) return false;
        if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return true;
        switch (m.wParam) {
            case VK_ESCAPE:
                cancelled = true;
                done = true;
                break;
            case VK_RETURN:
                done = true;
                break;
            case VK_LEFT:
                keys.x -= KEY_STEP, place();
                break;
            case VK_RIGHT:
                keys.x += KEY_STEP, place();
                break;
            case VK_UP:
                keys.y -= KEY_STEP, place();
                break;
            case VK_DOWN:
                keys.y += KEY_STEP, place();
                break;
            default:
                break;
        }
        return true;
    };
    if (!run_modal_loop(rt, MSGF_MOVE, going_on, take)) cancelled = true;  // a quit puts it back
    if (GetCapture() == hwnd) ReleaseCapture();
    if (cancelled && rt.windows().find(hwnd))
        MoveWindow(hwnd, original.left, original.top, original.width(), original.height(), child ? TRUE : FALSE);
}

}  // namespace rt
