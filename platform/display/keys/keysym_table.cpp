/*
 * Keeps three constant tables that pair X keysyms with virtual-key codes and hands each out as a
 * read-only span over static storage. vk_from_x_keysyms settles letters and digits itself, then
 * scans the keypad rows, the named keys and the punctuation, taking the first match. A symbol that
 * no row matches ends as VK_UNASSIGNED.
 */
#include "display/keys/keysym_table.h"

#include "kernel/us_keyboard.h"

#include <windows.h>

#include <X11/keysym.h>

namespace rt {
namespace {

// Searched by keysym, so a code may stand in several rows, but a repeated keysym would only ever
// find its first. XK_ISO_Left_Tab is what Shift with Tab usually selects; without its row that key
// would lose its code.
constexpr NamedKeysym NAMED[] = {
    {VK_RETURN, XK_Return},
    {VK_RETURN, XK_KP_Enter},
    {VK_ESCAPE, XK_Escape},
    {VK_BACK, XK_BackSpace},
    {VK_TAB, XK_Tab},
    {VK_TAB, XK_ISO_Left_Tab},
    {VK_SPACE, XK_space},
    {VK_CAPITAL, XK_Caps_Lock},
    {VK_NUMLOCK, XK_Num_Lock},
    {VK_SCROLL, XK_Scroll_Lock},
    {VK_PAUSE, XK_Pause},
    {VK_SNAPSHOT, XK_Print},
    {VK_INSERT, XK_Insert},
    {VK_DELETE, XK_Delete},
    {VK_HOME, XK_Home},
    {VK_END, XK_End},
    {VK_PRIOR, XK_Prior},
    {VK_NEXT, XK_Next},
    {VK_LEFT, XK_Left},
    {VK_RIGHT, XK_Right},
    {VK_UP, XK_Up},
    {VK_DOWN, XK_Down},
    {VK_SHIFT, XK_Shift_L},
    {VK_SHIFT, XK_Shift_R},
    {VK_CONTROL, XK_Control_L},
    {VK_CONTROL, XK_Control_R},
    {VK_MENU, XK_Alt_L},
    {VK_MENU, XK_Alt_R},
    {VK_MENU, XK_Meta_L},
    {VK_MENU, XK_Meta_R},
    {VK_MENU, XK_ISO_Level3_Shift},
    {VK_MENU, XK_Mode_switch},
    {VK_SYSTEM_LEFT, XK_Super_L},
    {VK_SYSTEM_RIGHT, XK_Super_R},
    {VK_APPLICATION_MENU, XK_Menu},
    {VK_CLEAR, XK_Clear},
    {VK_MULTIPLY, XK_KP_Multiply},
    {VK_ADD, XK_KP_Add},
    {VK_SUBTRACT, XK_KP_Subtract},
    {VK_DIVIDE, XK_KP_Divide},
    {VK_F1, XK_F1},
    {VK_F2, XK_F2},
    {VK_F3, XK_F3},
    {VK_F4, XK_F4},
    {VK_F5, XK_F5},
    {VK_F6, XK_F6},
    {VK_F7, XK_F7},
    {VK_F8, XK_F8},
    {VK_F9, XK_F9},
    {VK_F10, XK_F10},
    {VK_F11, XK_F11},
    {VK_F12, XK_F12},
};

// Both symbols of a row are compared with the selected one: XK_KP_7 gives VK_NUMPAD0 + 7,
// XK_KP_Home gives VK_HOME.
constexpr PadKeysym PAD[] = {
    {VK_NUMPAD0 + 0, XK_KP_0, VK_INSERT, XK_KP_Insert},
    {VK_NUMPAD0 + 1, XK_KP_1, VK_END, XK_KP_End},
    {VK_NUMPAD0 + 2, XK_KP_2, VK_DOWN, XK_KP_Down},
    {VK_NUMPAD0 + 3, XK_KP_3, VK_NEXT, XK_KP_Next},
    {VK_NUMPAD0 + 4, XK_KP_4, VK_LEFT, XK_KP_Left},
    {VK_NUMPAD0 + 5, XK_KP_5, VK_CLEAR, XK_KP_Begin},
    {VK_NUMPAD0 + 6, XK_KP_6, VK_RIGHT, XK_KP_Right},
    {VK_NUMPAD0 + 7, XK_KP_7, VK_HOME, XK_KP_Home},
    {VK_NUMPAD0 + 8, XK_KP_8, VK_UP, XK_KP_Up},
    {VK_NUMPAD0 + 9, XK_KP_9, VK_PRIOR, XK_KP_Prior},
    {VK_DECIMAL, XK_KP_Decimal, VK_DELETE, XK_KP_Delete},
};

// Matched against the key's unshifted symbol, so a key with ; and : is found by ; even while Shift
// is held.
constexpr PunctuationSymbol PUNCTUATION[] = {
    {';', VK_US_SEMICOLON}, {'=', VK_US_EQUALS},    {',', VK_US_COMMA},     {'-', VK_US_MINUS},
    {'.', VK_US_PERIOD},    {'/', VK_US_SLASH},     {'`', VK_US_GRAVE},     {'[', VK_US_LBRACKET},
    {'\\', VK_US_BACKSLASH}, {']', VK_US_RBRACKET}, {'\'', VK_US_QUOTE},
};

}  // namespace

std::span<const NamedKeysym> named_keysyms() {
    return NAMED;
}

std::span<const PadKeysym> pad_keysyms() {
    return PAD;
}

std::span<const PunctuationSymbol> punctuation_symbols() {
    return PUNCTUATION;
}

}  // namespace rt
