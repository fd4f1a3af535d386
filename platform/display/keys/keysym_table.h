// The keys that have a virtual-key code of their own beyond the letters and
// the digit row, by the X keysyms that name them: the symbols that X's
// keyboards and Wayland's (xkbcommon's keysyms are X's) share. The displays
// that read such keys (the SDL display's grabs on X11 and a locker's
// records, the Wayland display's keyboard) look them up here, so that a key
// gives the program the same code whichever of them read it; the SDL
// display's own keycodes have their table beside this one
// (display/sdl/key_table.h).
#pragma once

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

// A key by its name.
struct NamedKeysym {
    uint16_t vk;
    uint32_t x;
};
std::span<const NamedKeysym> named_keysyms();

// The numeric keypad: with Num Lock on its digits, with it off the movement
// keys printed under them, as on the platform. X reports the symbol that
// the Num Lock state selects.
struct PadKeysym {
    uint16_t with_num_lock;
    uint32_t x_with_num_lock;
    uint16_t without;
    uint32_t x_without;
};
std::span<const PadKeysym> pad_keysyms();

// Punctuation: by the symbol the layout puts on the key (the same ASCII
// code as an X keysym).
struct PunctuationSymbol {
    char symbol;
    uint16_t vk;
};
std::span<const PunctuationSymbol> punctuation_symbols();

}  // namespace rt
