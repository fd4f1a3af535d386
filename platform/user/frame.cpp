// Window frames: the layout, painting and hit testing of the non-client
// area, the default handling of presses on it, of the system keys and of
// the system commands, and GetWindowDC, the context that draws on it.
//
// The frame of a top-level window lies at the edges of its surface; that of
// a child (a bordered edit field, say) on its top-level window's surface
// around the child's client area, within what the child's parent shows.
#include "user/frame.h"

#include "user/move_loop.h"
#include "user/system_menu.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace rt {

namespace {

Pixel sys_pixel(int index) {
    return Gdi::to_pixel(GetSysColor(index));
}

bool close_grayed(const Window& w) {
    return w.has_system_menu_state && w.system_menu.close_grayed;
}

// The system-menu box: a grey square with a small horizontal bar, the bar
// white in a black outline over a grey shadow.
void paint_sysmenu_box(const Rect& box, const std::function<void(Rect, Pixel)>& fill) {
    const int side = box.height() - 1;  // the box's last row is the caption's underline
    const Rect face{box.left, box.top, box.left + side, box.top + side};
    fill(face, sys_pixel(COLOR_BTNFACE));
    fill({face.right, box.top, face.right + 1, box.bottom}, sys_pixel(COLOR_WINDOWFRAME));
    const int bar_w = side - 6, bar_h = 4;
    const int bx = face.left + 3, by = face.top + (side - bar_h) / 2;
    fill({bx + 1, by + 1, bx + bar_w + 1, by + bar_h + 1}, sys_pixel(COLOR_BTNSHADOW));
    fill({bx, by, bx + bar_w, by + bar_h}, sys_pixel(COLOR_WINDOWFRAME));
    fill({bx + 1, by + 1, bx + bar_w - 1, by + bar_h - 1}, sys_pixel(COLOR_BTNHIGHLIGHT));
}

// Activates the window after `from` in the z-order (wrapping round to the
// front), or the bottom one, among the windows that can be active.
void switch_window(User& rt, HWND from, bool next) {
    auto candidate = [&](const Window& w) { return w.hwnd != from && Activation::can_activate(w); };
    auto visible = rt.windows().visible_top_levels();
    HWND pick = 0;
    if (next) {
        HWND first = 0;
        bool past = false;
        for (const Window& w : visible) {
            past = past || w.hwnd == from;
            if (!candidate(w)) continue;
            if (past) {
                pick = w.hwnd;
                break;
            }
            if (!first) first = w.hwnd;
        }
        if (!pick) pick = first;
    } else {
        for (const Window& w : visible.back_to_front())
            if (candidate(w)) {
                pick = w.hwnd;
                break;
            }
    }
    if (pick) rt.activation().activate(pick);
}

}  // namespace

FrameLayout frame_layout(const Window& w) {
    FrameLayout l;
    const Rect in = WindowManager::frame_insets(w.style, w.ex_style);
    l.frame = in.left;
    l.modal = in.left > 1;
    if ((w.style & WS_CAPTION) == WS_CAPTION && in.top > l.frame) {
        l.caption = {l.frame, l.frame, w.rect.width() - l.frame, in.top};
        if (w.style & WS_SYSMENU) l.sysmenu_box = {l.frame, l.frame, l.frame + l.caption.height(), in.top};
    }
    return l;
}

void paint_frame(User& rt, HWND hwnd, std::optional<bool> force_active) {
    Window* w = rt.windows().find(hwnd);
    if (!w) return;
    const FrameLayout l = frame_layout(*w);
    if (l.frame == 0 && l.caption.empty()) return;
    Window* top = rt.windows().top_level(*w);
    if (!top->surface) return;
    Canvas& canvas = *top->surface;
    const Rect at = rt.windows().window_rect(*w).offset(-top->rect.left, -top->rect.top);
    Rect clip = at;
    if (const Window* parent = w->is_child() ? rt.windows().find(w->parent) : nullptr)
        clip = clip.intersect(rt.windows().surface_clip(*parent));
    const bool active = force_active.value_or(rt.activation().active() == top->hwnd);
    const std::function<void(Rect, Pixel)> fill = [&](Rect r, Pixel p) {
        canvas.fill(r.offset(at.left, at.top), p, clip);
    };
    const int width = at.width(), height = at.height();
    auto ring = [&](int i, Pixel top_left, Pixel bottom_right) {
        fill({i, i, width - i, i + 1}, top_left);
        fill({i, i, i + 1, height - i}, top_left);
        fill({i, height - i - 1, width - i, height - i}, bottom_right);
        fill({width - i - 1, i, width - i, height - i}, bottom_right);
    };

    const Pixel black = sys_pixel(COLOR_WINDOWFRAME);
    if (l.modal) {
        // The double frame: a black line outside and inside, and between
        // them a band in the caption's colour, so that it too shows whether
        // the window is active.
        const Pixel band = sys_pixel(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        for (int i = 1; i < l.frame - 1; ++i) ring(i, band, band);
        ring(0, black, black);
        ring(l.frame - 1, black, black);
    } else if (l.frame > 0) {
        ring(0, black, black);
    }

    if (!l.caption.empty()) {
        const Rect& c = l.caption;
        fill({c.left, c.top, c.right, c.bottom - 1}, sys_pixel(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        fill({c.left, c.bottom - 1, c.right, c.bottom}, black);
        Rect text_area{c.left, c.top, c.right, c.bottom - 1};
        if (!l.sysmenu_box.empty()) {
            paint_sysmenu_box(l.sysmenu_box, fill);
            text_area.left = l.sysmenu_box.right;
        }
        const std::string text = w->text;
        if (!text.empty()) {
            HDC dc = GetWindowDC(hwnd);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            RECT r{int16_t(text_area.left + 2), int16_t(text_area.top), int16_t(text_area.right - 2),
                   int16_t(text_area.bottom)};
            DrawText(dc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            ReleaseDC(hwnd, dc);
        }
    }

    // Only the frame changed: its four sides.
    const Rect in = WindowManager::frame_insets(w->style, w->ex_style);
    for (const Rect& side : {Rect{0, 0, width, in.top}, Rect{0, height - in.bottom, width, height},
                             Rect{0, 0, in.left, height}, Rect{width - in.right, 0, width, height}})
        rt.surface_changed(*top, side.offset(at.left, at.top).intersect(clip));
}

void show_sysmenu_box_pressed(User& rt, HWND hwnd, bool pressed) {
    Window* w = rt.windows().find(hwnd);
    if (!w || w->is_child() || !w->surface) return;
    const FrameLayout l = frame_layout(*w);
    if (l.sysmenu_box.empty()) return;
    paint_frame(rt, hwnd);
    if (!pressed) return;
    // The box's face, without the lines right of it and under it.
    const Rect face{l.sysmenu_box.left, l.sysmenu_box.top, l.sysmenu_box.right - 1, l.sysmenu_box.bottom - 1};
    w->surface->invert(face, w->surface->bounds());
    rt.surface_changed(*w, face);
}

int hit_test(User& rt, HWND hwnd, Point screen) {
    const Window* w = rt.windows().find(hwnd);
    if (!w) return HTNOWHERE;
    const Rect wr = rt.windows().window_rect(*w);
    if (!wr.contains(screen)) return HTNOWHERE;
    if (rt.windows().client_rect(*w).contains(screen)) return HTCLIENT;
    const FrameLayout l = frame_layout(*w);
    const Point p{screen.x - wr.left, screen.y - wr.top};
    if (l.sysmenu_box.contains(p)) return HTSYSMENU;
    if (l.caption.contains(p)) return HTCAPTION;
    return HTBORDER;
}

void frame_button_down(User& rt, HWND hwnd, int hit, Point screen) {
    const Window* w = rt.windows().find(hwnd);
    if (!w) return;
    if (hit == HTCAPTION) {
        rt.send(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, point_lparam(screen));
    } else if (hit == HTSYSMENU && (w->style & WS_SYSMENU)) {
        rt.send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, point_lparam(screen));
    }
}

void system_command(User& rt, HWND hwnd, WPARAM command, LPARAM lParam) {
    const Window* w = rt.windows().find(hwnd);
    if (!w) return;
    const bool from_mouse = (command & 0x000F) != 0;
    switch (command & 0xFFF0) {
        case SC_CLOSE:
            if (!close_grayed(*w)) rt.send(hwnd, WM_CLOSE, 0, 0);
            return;
        case SC_MOVE:
            if (from_mouse)
                run_move_loop(rt, hwnd, MoveBy::mouse, lparam_point(lParam));
            else
                run_move_loop(rt, hwnd, MoveBy::keyboard, rt.input().cursor);
            return;
        case SC_NEXTWINDOW:
            switch_window(rt, rt.windows().top_level(*w)->hwnd, true);
            return;
        case SC_PREVWINDOW:
            switch_window(rt, rt.windows().top_level(*w)->hwnd, false);
            return;
        case SC_KEYMENU:
            // A letter would name an item of a menu bar; windows here have none.
            if (lParam == 0 || lParam == ' ') run_system_menu(rt, hwnd, std::nullopt);
            return;
        case SC_MOUSEMENU:
            run_system_menu(rt, hwnd, lparam_point(lParam));
            return;
        default:
            // SC_TASKLIST, SC_HOTKEY, SC_SCREENSAVE: this system has no task
            // list, hot keys or saver launcher of its own.
            return;
    }
}

void system_key(User& rt, HWND hwnd, WPARAM vk, LPARAM lParam) {
    const Window* w = rt.windows().find(hwnd);
    if (!w || !(lParam & (1L << 29))) return;  // Alt not held
    WPARAM command = 0;
    LPARAM argument = 0;
    switch (vk) {
        case VK_F4:
            command = SC_CLOSE;
            break;
        case VK_TAB:
            command = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW;
            break;
        case VK_SPACE:
            command = SC_KEYMENU;
            argument = ' ';
            break;
        default:
            return;
    }
    rt.send(rt.windows().top_level(*w)->hwnd, WM_SYSCOMMAND, command, argument);
}

void post_task_list(User& rt) {
    if (const HWND active = rt.activation().active()) PostMessage(active, WM_SYSCOMMAND, SC_TASKLIST, 0);
}

}  // namespace rt

HDC WINAPI GetWindowDC(HWND hwnd) {
    rt::User& rt = rt::User::get();
    HDC hdc = GetDC(hwnd);
    if (rt::DeviceContext* dc = rt.gdi().dc(hdc)) dc->whole_window = true;
    return hdc;
}
