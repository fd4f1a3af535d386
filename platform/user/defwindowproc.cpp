// The default window procedure: what a window does with the messages its
// own procedure hands on.
#include "kernel/runtime.h"

#include <algorithm>
#include <cstring>

using rt::Runtime;
using rt::Window;


LRESULT WINAPI DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Runtime& rt = Runtime::get();
    Window* w = rt.windows().find(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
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
        case WM_NCACTIVATE: return TRUE;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                HWND focus = rt.input().focus;
                if (focus != hwnd && !rt.windows().is_descendant(hwnd, focus)) SetFocus(hwnd);
            }
            return 0;
        case WM_SETCURSOR: {
            // A child's parent may set the cursor first; else the class cursor.
            if (w->is_child() && rt.send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            w = rt.windows().find(hwnd);
            if (w && w->window_class && w->window_class->cursor && LOWORD(lParam) == 1)
                SetCursor(w->window_class->cursor);
            return FALSE;
        }
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & (1L << 29))) rt.send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                if (w->has_system_menu_state && w->system_menu.close_grayed) return 0;
                rt.send(hwnd, WM_CLOSE, 0, 0);
            }
            return 0;
        case WM_SETTEXT: {
            const char* text = static_cast<const char*>(rt.far_pointer(lParam));
            w->text = text ? text : "";
            // The caption shows the new text.
            if (rt.windows().really_visible(*w)) rt.compositor().mark(rt.windows().window_rect(*w));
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
        case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
        case WM_MOUSEACTIVATE: return 1;  // MA_ACTIVATE
        default: return 0;
    }
}

LRESULT WINAPI CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
