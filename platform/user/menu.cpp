// System menus. A window with WS_SYSMENU has one; programs grey or enable
// its Close item, which then also decides whether Close reaches the window.
#include "user/user.h"

using rt::User;

namespace {

constexpr WORD SYSTEM_MENU_BIT = 0x8000;  // window handles stay below it

rt::Window* window_of(HMENU menu) {
    if (!(menu.value & SYSTEM_MENU_BIT)) return nullptr;
    return User::get().windows().find(HWND(menu.value & ~SYSTEM_MENU_BIT));
}

}  // namespace

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
    rt::Window* w = User::get().windows().find(hwnd);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (revert) {
        w->system_menu = {};
        w->has_system_menu_state = false;
        return 0;
    }
    w->has_system_menu_state = true;
    return HMENU(WORD(hwnd.value | SYSTEM_MENU_BIT));
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    rt::Window* w = window_of(menu);
    if (!w || item != SC_CLOSE) return BOOL(-1);
    const BOOL previous = w->system_menu.close_grayed ? MF_GRAYED : MF_ENABLED;
    w->system_menu.close_grayed = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    return previous;
}
