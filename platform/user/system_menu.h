// The system menu: the small popup that opens under a window's system-menu
// box, with Move, Close and Switch To..., and the modal loop that runs it.
#pragma once

#include "user/user.h"

#include <optional>

namespace rt {

// The class of the system menu's popup window.
inline constexpr const char* SYSTEM_MENU_CLASS = "#32768";

// Opens the window's system menu and runs it until an item is chosen or the
// menu is closed; the chosen item reaches the window as WM_SYSCOMMAND.
// `press` is where the mouse opened it (on the system-menu box); without
// one it was opened from the keyboard and its first item is selected.
void run_system_menu(User& rt, HWND hwnd, std::optional<Point> press);

}  // namespace rt
