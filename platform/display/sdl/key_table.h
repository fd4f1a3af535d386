// The keys that have a virtual-key code of their own beyond the letters and
// the digit row, in one table with the name each window system gives them:
// SDL's keycode or scancode and X's keysym (the symbols that Wayland's
// keyboards share). Both of the SDL display's key decoders look keys up here:
// sdl_keys.h for the keys SDL reports, x11_keys.h for those that the X11
// guard's grabs or a locker bring while the screen is held. So a key gives
// the program the same code whichever of the two read it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>

namespace rt {

// Virtual-key codes beyond those of windows.h, for keys a modern keyboard
// has: the two system keys and the menu key.
inline constexpr uint16_t VK_SYSTEM_LEFT = 0x5B;
inline constexpr uint16_t VK_SYSTEM_RIGHT = 0x5C;
inline constexpr uint16_t VK_APPLICATION_MENU = 0x5D;
// The code for keys that have no virtual-key code of their own (media
// keys and the like): they still arrive as keys, so that they count as
// input, but nothing names them.
inline constexpr uint16_t VK_UNASSIGNED = 0xFF;

// A key by its name: SDL's keycode and X's keysym, either 0 where that
// window system has no such symbol (X tells a Meta key from Alt, SDL does
// not; SDL has two menu keys, X one).
struct NamedKey {
    uint16_t vk;
    SDL_Keycode sdl;
    uint32_t x;
};
std::span<const NamedKey> named_keys();

// The numeric keypad: with Num Lock on its digits, with it off the movement
// keys printed under them, as on the platform. SDL reports the key's place
// and the Num Lock state; X the symbol the state selects.
struct PadKey {
    SDL_Scancode sdl;
    uint16_t with_num_lock;
    uint32_t x_with_num_lock;
    uint16_t without;
    uint32_t x_without;
};
std::span<const PadKey> pad_keys();

// Punctuation: by the symbol the layout puts on the key (the same ASCII
// code as an SDL keycode and as an X keysym) or, for SDL, by where the key
// sits on a US board.
struct PunctuationKey {
    char symbol;
    SDL_Scancode position;
    uint16_t vk;
};
std::span<const PunctuationKey> punctuation_keys();

}  // namespace rt
