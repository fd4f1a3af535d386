/*
 * Holds three constant tables that tie virtual-key codes to SDL's names and X's keysyms, and hands
 * each out as a read-only view. Nothing is built at run time, so the views stay valid for the
 * whole program and no call has to come first. Searching is left to the caller.
 */
#include "display/sdl/key_table.h"

#include "kernel/us_keyboard.h"

#include <windows.h>

#include <X11/keysym.h>

#include <array>

namespace rt {
namespace {

// Keys may share a code: both Enter keys give VK_RETURN, so a search from the code back to a key
// can meet more than one row. A 0 means that the row has no name on that side and must not be
// looked up: SDLK_UNKNOWN is 0 too, and would first meet the row of XK_ISO_Left_Tab and come out
// as VK_TAB.
constexpr NamedKey NAMED[] = {
    {VK_RETURN, SDLK_RETURN, XK_Return},
    {VK_RETURN, SDLK_KP_ENTER, XK_KP_Enter},
    {VK_ESCAPE, SDLK_ESCAPE, XK_Escape},
    {VK_BACK, SDLK_BACKSPACE, XK_BackSpace},
    {VK_TAB, SDLK_TAB, XK_Tab},
    {VK_TAB, 0, XK_ISO_Left_Tab},
    {VK_SPACE, SDLK_SPACE, XK_space},
    {VK_CAPITAL, SDLK_CAPSLOCK, XK_Caps_Lock},
    {VK_NUMLOCK, SDLK_NUMLOCKCLEAR, XK_Num_Lock},
    {VK_SCROLL, SDLK_SCROLLLOCK, XK_Scroll_Lock},
    {VK_PAUSE, SDLK_PAUSE, XK_Pause},
    {VK_SNAPSHOT, SDLK_PRINTSCREEN, XK_Print},
    {VK_INSERT, SDLK_INSERT, XK_Insert},
    {VK_DELETE, SDLK_DELETE, XK_Delete},
    {VK_HOME, SDLK_HOME, XK_Home},
    {VK_END, SDLK_END, XK_End},
    {VK_PRIOR, SDLK_PAGEUP, XK_Prior},
    {VK_NEXT, SDLK_PAGEDOWN, XK_Next},
    {VK_LEFT, SDLK_LEFT, XK_Left},
    {VK_RIGHT, SDLK_RIGHT, XK_Right},
    {VK_UP, SDLK_UP, XK_Up},
    {VK_DOWN, SDLK_DOWN, XK_Down},
    {VK_SHIFT, SDLK_LSHIFT, XK_Shift_L},
    {VK_SHIFT, SDLK_RSHIFT, XK_Shift_R},
    {VK_CONTROL, SDLK_LCTRL, XK_Control_L},
    {VK_CONTROL, SDLK_RCTRL, XK_Control_R},
    {VK_MENU, SDLK_LALT, XK_Alt_L},
    {VK_MENU, SDLK_RALT, XK_Alt_R},
    {VK_MENU, 0, XK_Meta_L},
    {VK_MENU, 0, XK_Meta_R},
    {VK_MENU, 0, XK_ISO_Level3_Shift},
    {VK_MENU, SDLK_MODE, XK_Mode_switch},
    {VK_SYSTEM_LEFT, SDLK_LGUI, XK_Super_L},
    {VK_SYSTEM_RIGHT, SDLK_RGUI, XK_Super_R},
    {VK_APPLICATION_MENU, SDLK_APPLICATION, XK_Menu},
    {VK_APPLICATION_MENU, SDLK_MENU, 0},
    {VK_CLEAR, SDLK_CLEAR, XK_Clear},
    {VK_MULTIPLY, SDLK_KP_MULTIPLY, XK_KP_Multiply},
    {VK_ADD, SDLK_KP_PLUS, XK_KP_Add},
    {VK_SUBTRACT, SDLK_KP_MINUS, XK_KP_Subtract},
    {VK_DIVIDE, SDLK_KP_DIVIDE, XK_KP_Divide},
    {VK_F1, SDLK_F1, XK_F1},
    {VK_F2, SDLK_F2, XK_F2},
    {VK_F3, SDLK_F3, XK_F3},
    {VK_F4, SDLK_F4, XK_F4},
    {VK_F5, SDLK_F5, XK_F5},
    {VK_F6, SDLK_F6, XK_F6},
    {VK_F7, SDLK_F7, XK_F7},
    {VK_F8, SDLK_F8, XK_F8},
    {VK_F9, SDLK_F9, XK_F9},
    {VK_F10, SDLK_F10, XK_F10},
    {VK_F11, SDLK_F11, XK_F11},
    {VK_F12, SDLK_F12, XK_F12},
};

// One place with two meanings, the number first and then the navigation key: place 7 is VK_NUMPAD0
// + 7 with XK_KP_7, or VK_HOME with XK_KP_Home. The pad's Enter and operators have one meaning and
// so stand in NAMED.
constexpr PadKey PAD[] = {
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, XK_KP_0, VK_INSERT, XK_KP_Insert},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, XK_KP_1, VK_END, XK_KP_End},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, XK_KP_2, VK_DOWN, XK_KP_Down},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, XK_KP_3, VK_NEXT, XK_KP_Next},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, XK_KP_4, VK_LEFT, XK_KP_Left},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, XK_KP_5, VK_CLEAR, XK_KP_Begin},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, XK_KP_6, VK_RIGHT, XK_KP_Right},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, XK_KP_7, VK_HOME, XK_KP_Home},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, XK_KP_8, VK_UP, XK_KP_Up},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, XK_KP_9, VK_PRIOR, XK_KP_Prior},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, XK_KP_Decimal, VK_DELETE, XK_KP_Delete},
};

// The scancode is a position, which stays the same when the layout puts another symbol there; the
// character is the unshifted one of a US board.
constexpr PunctuationKey PUNCTUATION[] = {
    {';', SDL_SCANCODE_SEMICOLON, VK_US_SEMICOLON},
    {'=', SDL_SCANCODE_EQUALS, VK_US_EQUALS},
    {',', SDL_SCANCODE_COMMA, VK_US_COMMA},
    {'-', SDL_SCANCODE_MINUS, VK_US_MINUS},
    {'.', SDL_SCANCODE_PERIOD, VK_US_PERIOD},
    {'/', SDL_SCANCODE_SLASH, VK_US_SLASH},
    {'`', SDL_SCANCODE_GRAVE, VK_US_GRAVE},
    {'[', SDL_SCANCODE_LEFTBRACKET, VK_US_LBRACKET},
    {'\\', SDL_SCANCODE_BACKSLASH, VK_US_BACKSLASH},
    {']', SDL_SCANCODE_RIGHTBRACKET, VK_US_RBRACKET},
    {'\'', SDL_SCANCODE_APOSTROPHE, VK_US_QUOTE},
};

}  // namespace

std::span<const NamedKey> named_keys() {
    return NAMED;
}

std::span<const PadKey> pad_keys() {
    return PAD;
}

// The view takes its length from the array, so a new row needs no count changed.
std::span<const PunctuationKey> punctuation_keys() {
    return PUNCTUATION;
}

}  // namespace rt
