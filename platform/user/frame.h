// Window frames: the non-client area of a window (its border, modal frame,
// caption bar and system-menu box), what a point on it means, and the
// default handling of what is done to it (caption drags, the system menu)
// and of the system commands.
#pragma once

#include "user/user.h"

namespace rt {

// Where the parts of a window's frame lie, in window coordinates (the
// window's top-left corner is 0, 0).
struct FrameLayout {
    int frame = 0;       // the width of the border or of the modal frame
    bool modal = false;  // a modal frame rather than a thin border
    Rect caption;        // the caption bar with the line under it; empty without one
    Rect sysmenu_box;    // the system-menu box with the line right of it; empty without one
};
FrameLayout frame_layout(const Window& w);

// Paints the window's frame and caption into its top-level surface, in the
// active look when the window is active (or `force_active` says so).
void paint_frame(User& rt, HWND hwnd, std::optional<bool> force_active = std::nullopt);
// Shows the system-menu box pressed (inverted) while the system menu is
// open, or as it normally is.
void show_sysmenu_box_pressed(User& rt, HWND hwnd, bool pressed);
// What lies at a screen point of the window: HTCLIENT, HTCAPTION,
// HTSYSMENU, HTBORDER or HTNOWHERE.
int hit_test(User& rt, HWND hwnd, Point screen);
// The default handling of a left-button press on the frame: a press on the
// caption starts a move (SC_MOVE), one on the system-menu box opens the
// system menu.
void frame_button_down(User& rt, HWND hwnd, int hit, Point screen);
// The default handling of WM_SYSCOMMAND: SC_CLOSE sends WM_CLOSE (not while
// the system menu's Close is greyed), SC_MOVE moves the window with the
// mouse (or the arrow keys), SC_NEXTWINDOW and SC_PREVWINDOW activate the
// next or previous top-level window, SC_KEYMENU opens the system menu.
void system_command(User& rt, HWND hwnd, WPARAM command, LPARAM lParam);
// The default handling of a system key (WM_SYSKEYDOWN): Alt+F4, Alt+Tab,
// Alt+Shift+Tab and Alt+Space become system commands of the top-level
// window that the key's window belongs to.
void system_key(User& rt, HWND hwnd, WPARAM vk, LPARAM lParam);

// The task-list command that Ctrl+Esc and the system menu's Switch To...
// give: WM_SYSCOMMAND SC_TASKLIST posted to the active window.
void post_task_list(User& rt);

// A screen point as a message's long parameter carries it, and back.
inline LPARAM point_lparam(Point p) {
    return MAKELONG(WORD(int16_t(p.x)), WORD(int16_t(p.y)));
}
inline Point lparam_point(LPARAM l) {
    return {int16_t(LOWORD(l)), int16_t(HIWORD(l))};
}

}  // namespace rt
