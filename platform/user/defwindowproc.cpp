// The default window procedure: what a window does with the messages its
// own procedure hands on. The frame's part (painting it, hit testing,
// presses on it, the system keys and commands) lives in user/frame.cpp.
#include "user/user.h"
#include "user/frame.h"

#include <algorithm>
#include <cstring>

using rt::User;
using rt::Window;

namespace {

bool has_caption(const Window& w) {
    return (w.style & WS_CAPTION) == WS_CAPTION;
}

}  // namespace

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    User& rt = User::get();
    Window* w = rt.windows().find(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_ERASEBKGND: {
            HBRUSH brush = w->window_class ? w->window_class->background : HBRUSH(0);
            if (!brush) return 0;
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(HDC(wParam), &rc, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCPAINT:
            rt::paint_frame(rt, hwnd);
            return 0;
        case WM_NCACTIVATE:
            // The caption shows whether the window is active; letting go is
            // always agreed to here.
            rt::paint_frame(rt, hwnd, wParam != 0);
            return TRUE;
        case WM_NCHITTEST:
            return rt::hit_test(rt, hwnd, rt::lparam_point(lParam));
        case WM_NCLBUTTONDOWN:
            rt::frame_button_down(rt, hwnd, int16_t(wParam), rt::lparam_point(lParam));
            return 0;
        case WM_NCLBUTTONDBLCLK:
            if (int16_t(wParam) == HTSYSMENU) rt.send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                const HWND focus = rt.activation().focus();
                if (focus != hwnd && !rt.windows().is_descendant(hwnd, focus)) SetFocus(hwnd);
            }
            return 0;
        case WM_SETCURSOR: {
            // A child's parent may set the cursor first; else the class
            // cursor in the client area, the arrow on the frame.
            if (w->is_child() && rt.send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            w = rt.windows().find(hwnd);
            const int hit = int16_t(LOWORD(lParam));
            if (hit == HTCLIENT && w && w->window_class && w->window_class->cursor) {
                SetCursor(w->window_class->cursor);
            } else if (hit != HTCLIENT && hit > HTNOWHERE) {
                SetCursor(LoadCursor(0, IDC_ARROW));
                return TRUE;
            }
            return FALSE;
        }
        case WM_SYSKEYDOWN:
            rt::system_key(rt, hwnd, wParam, lParam);
            return 0;
        case WM_SYSCOMMAND:
            rt::system_command(rt, hwnd, wParam, lParam);
            return 0;
        case WM_SETTEXT: {
            const char* text = static_cast<const char*>(rt.far_pointer(lParam));
            w->text = text ? text : "";
            if (has_caption(*w) && rt.windows().really_visible(*w)) rt::paint_frame(rt, hwnd);
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buf = static_cast<char*>(rt.far_pointer(lParam));
            if (!buf || wParam == 0) return 0;
            const size_t n = std::min(w->text.size(), size_t(wParam - 1));
            std::memcpy(buf, w->text.data(), n);
            buf[n] = 0;
            return LRESULT(n);
        }
        case WM_GETTEXTLENGTH:
            return LRESULT(w->text.size());
        case WM_MOUSEACTIVATE:
            // A child's parent decides first.
            if (w->is_child()) {
                if (LRESULT r = rt.send(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
            }
            return MA_ACTIVATE;
        default:
            return 0;
    }
}

LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
