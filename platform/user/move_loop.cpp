// The move loop. It holds the mouse capture and runs the modal loop
// (user/modal_loop.h) under MSGF_MOVE: the mouse and the keys steer the
// move, and everything else (timers, paints, posted messages) is dispatched
// as usual, so the windows behind keep running.
//
// On a composed screen the move is shown by an outline of the window's
// frame over everything (user/compositor.h), and the window is placed once,
// with one WM_MOVE, when the move ends; a cancelled move never touches it.
// Where the desktop shows each window itself there is no screen to draw an
// outline on, so the whole window follows the pointer there; a top-level
// window takes its surface along and needs no repainting.
#include "user/move_loop.h"

#include "user/message_kinds.h"
#include "user/modal_loop.h"

namespace rt {

namespace {

constexpr int KEY_STEP = 8;       // pixels an arrow key moves the window
constexpr int OUTLINE_WIDTH = 4;  // the outline's thickness, that of a sizing frame

}  // namespace

void run_move_loop(User& rt, HWND hwnd, MoveBy by, Point start) {
    const Window* w = rt.windows().find(hwnd);
    if (!w || !rt.windows().really_visible(*w)) return;
    if (by == MoveBy::mouse && GetKeyState(VK_LBUTTON) >= 0) return;  // released already: nothing to drag
    rt.flush();  // the display has said by now how the screen is shown
    const bool outlined = rt.compositor().composes_screen();
    const Rect original = w->rect;                        // in the parent's client coordinates, or the screen's
    const Rect on_screen = rt.windows().window_rect(*w);  // where the outline starts
    const bool child = w->is_child();
    Point keys{0, 0};  // what the arrow keys added
    Point pointer = rt.input().cursor;
    auto offset = [&] { return Point{keys.x + pointer.x - start.x, keys.y + pointer.y - start.y}; };
    auto move_to = [&](Point d) {
        MoveWindow(hwnd, original.left + d.x, original.top + d.y, original.width(), original.height(),
                   child ? TRUE : FALSE);
    };
    auto place = [&] {
        const Point d = offset();
        if (outlined)
            rt.compositor().show_outline(on_screen.offset(d.x, d.y), OUTLINE_WIDTH);
        else
            move_to(d);
    };
    SetCapture(hwnd);
    if (outlined) place();
    bool done = false, cancelled = false;
    auto going_on = [&] {
        return !done && rt.windows().find(hwnd) && GetCapture() == hwnd;  // the window or the capture may go
    };
    auto take = [&](const MSG& m) {
        if (is_mouse(m.message)) {
            pointer = {m.pt.x, m.pt.y};
            if (m.message == WM_MOUSEMOVE) place();
            if (by == MoveBy::mouse && m.message == WM_LBUTTONUP) done = true;
            if (m.message == WM_RBUTTONDOWN)
                cancelled = done = true;
            else if (by == MoveBy::keyboard && (is_press(m.message) || is_release(m.message)))
                done = true;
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
    if (!run_modal_loop(rt, MSGF_MOVE, going_on, take)) cancelled = true;  // a quit leaves it where it was
    if (outlined) rt.compositor().hide_outline();
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!rt.windows().find(hwnd)) return;
    const Point d = offset();
    if (cancelled) {
        if (!outlined) move_to({0, 0});
    } else if (outlined && (d.x != 0 || d.y != 0)) {
        move_to(d);
    }
}

}  // namespace rt
