// SDL keycodes and scancodes to virtual-key codes. Named keys go by
// keycode; letters by keycode when the layout gives an ASCII letter and by
// position otherwise; the digit row always by position, as a keyboard with
// shifted digits (a French layout, say) still sends the digit codes there.
#include "display/sdl/sdl_keys.h"

#include "kernel/us_keyboard.h"

#include <windows.h>

#include <array>

namespace rt {
namespace {

// Virtual-key codes beyond those of windows.h, for keys a modern keyboard
// has: the two system keys and the menu key.
constexpr uint16_t VK_SYSTEM_LEFT = 0x5B;
constexpr uint16_t VK_SYSTEM_RIGHT = 0x5C;
constexpr uint16_t VK_APPLICATION_MENU = 0x5D;

struct KeyPair {
    SDL_Keycode key;
    uint16_t vk;
};

constexpr std::array<KeyPair, 44> NAMED_KEYS{{
    {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_BACKSPACE, VK_BACK},
    {SDLK_TAB, VK_TAB},
    {SDLK_SPACE, VK_SPACE},
    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_PAUSE, VK_PAUSE},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT},
    {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},
    {SDLK_HOME, VK_HOME},
    {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_LEFT, VK_LEFT},
    {SDLK_RIGHT, VK_RIGHT},
    {SDLK_UP, VK_UP},
    {SDLK_DOWN, VK_DOWN},
    {SDLK_LSHIFT, VK_SHIFT},
    {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},
    {SDLK_MODE, VK_MENU},
    {SDLK_LGUI, VK_SYSTEM_LEFT},
    {SDLK_RGUI, VK_SYSTEM_RIGHT},
    {SDLK_APPLICATION, VK_APPLICATION_MENU},
    {SDLK_MENU, VK_APPLICATION_MENU},
    {SDLK_CLEAR, VK_CLEAR},
    {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},
    {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_F1, VK_F1},
    {SDLK_F2, VK_F2},
    {SDLK_F3, VK_F3},
    {SDLK_F4, VK_F4},
    {SDLK_F5, VK_F5},
    {SDLK_F6, VK_F6},
    {SDLK_F7, VK_F7},
}};

constexpr std::array<KeyPair, 5> MORE_FUNCTION_KEYS{{
    {SDLK_F8, VK_F8},
    {SDLK_F9, VK_F9},
    {SDLK_F10, VK_F10},
    {SDLK_F11, VK_F11},
    {SDLK_F12, VK_F12},
}};

// The numeric keypad: with Num Lock on its digits, with it off the
// movement keys printed under them, as on the platform.
struct PadKey {
    SDL_Scancode code;
    uint16_t with_num_lock;
    uint16_t without;
};

constexpr std::array<PadKey, 11> PAD_KEYS{{
    {SDL_SCANCODE_KP_0, VK_NUMPAD0 + 0, VK_INSERT},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE},
}};

// Punctuation: by the symbol the layout puts on the key, or, for a key
// whose symbol is not one of these, by where the key sits on a US board.
struct Punctuation {
    SDL_Keycode symbol;
    SDL_Scancode position;
    uint16_t vk;
};

constexpr std::array<Punctuation, 11> PUNCTUATION{{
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
}};

}  // namespace

uint16_t vk_from_sdl_key(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    const SDL_Scancode code = key.scancode;
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint16_t>('A' + (sym - SDLK_a));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<uint16_t>('1' + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0) return '0';
    for (const PadKey& p : PAD_KEYS)
        if (p.code == code) return (key.mod & KMOD_NUM) ? p.with_num_lock : p.without;
    for (const KeyPair& k : NAMED_KEYS)
        if (k.key == sym) return k.vk;
    for (const KeyPair& k : MORE_FUNCTION_KEYS)
        if (k.key == sym) return k.vk;
    for (const Punctuation& p : PUNCTUATION)
        if (p.symbol == sym) return p.vk;
    // A key whose symbol is no ASCII letter or punctuation (a Cyrillic
    // letter, an umlaut): by its place on the board.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<uint16_t>('A' + (code - SDL_SCANCODE_A));
    for (const Punctuation& p : PUNCTUATION)
        if (p.position == code) return p.vk;
    return VK_UNASSIGNED;
}

std::optional<uint8_t> control_char_for_key(uint16_t vk, uint16_t sdl_mods) {
    const bool ctrl = (sdl_mods & KMOD_CTRL) != 0;
    const bool alt = (sdl_mods & KMOD_ALT) != 0;
    const bool shift = (sdl_mods & KMOD_SHIFT) != 0;
    // Ctrl with Alt is how some layouts reach their third symbols: that
    // text comes as text input.
    if (ctrl && !alt) return char_for_key(vk, KeyModifiers{.shift = shift, .ctrl = true, .alt = false});
    switch (vk) {
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_TAB:
        case VK_BACK:
            return char_for_key(vk, KeyModifiers{});
        default:
            return std::nullopt;
    }
}

}  // namespace rt
