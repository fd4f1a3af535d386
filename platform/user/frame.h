// Window frames: the non-client area of a window (its border, modal frame,
// caption bar and system-menu box), what a point on it means, and the
// default handling of what is done to it (caption drags, the system menu)
// and of the system commands.
#pragma once

#include "kernel/runtime.h"

namespace rt {

// Paints the window's frame and caption into its top-level surface, in the
// active look when the window is active (or `force_active` says so).
void paint_frame(Runtime& rt, HWND hwnd, std::optional<bool> force_active = std::nullopt);
// What lies at a screen point of the window: HTCLIENT, HTCAPTION,
// HTSYSMENU, HTBORDER or HTNOWHERE.
int hit_test(Runtime& rt, HWND hwnd, Point screen);
// The default handling of a left-button press on the frame: a press on the
// caption starts a move (SC_MOVE), one on the system-menu box opens the
// system menu.
void frame_button_down(Runtime& rt, HWND hwnd, int hit, Point screen);
// The default handling of WM_SYSCOMMAND: SC_CLOSE sends WM_CLOSE (not while
// the system menu's Close is greyed), SC_MOVE moves the window with the
// mouse (or the arrow keys), SC_NEXTWINDOW and SC_PREVWINDOW activate the
// next or previous top-level window, SC_KEYMENU opens the system menu.
void system_command(Runtime& rt, HWND hwnd, WPARAM command, LPARAM lParam);

}  // namespace rt
