// The keys that have a virtual-key code of their own beyond the letters and
// the digit row, by SDL's names for them: its keycodes, and the scancodes of
// the keypad and the punctuation, in the order of the keysym table that
// the displays reading X's symbols share (display/keys/keysym_table.h). The
// SDL display's decoder of SDL's keys (sdl_keys.h) looks keys up here and
// its decoder of X's keys there, so a key gives the program the same code
// whichever of the two read it.
#pragma once

#include "display/keys/keysym_table.h"

#include <SDL.h>

#include <cstdint>
#include <span>

namespace rt {

// A key by its SDL keycode (SDL has two menu keys where X has one, and does
// not tell a Meta key from Alt).
struct NamedKey {
    uint16_t vk;
    SDL_Keycode sdl;
};
std::span<const NamedKey> named_keys();

// The keypad's keys by their place, in the order of pad_keysyms(): SDL
// reports the place and the Num Lock state.
std::span<const SDL_Scancode> pad_positions();

// The punctuation keys by where they sit on a US board, in the order of
// punctuation_symbols(), for a layout whose key there has no ASCII symbol.
std::span<const SDL_Scancode> punctuation_positions();

}  // namespace rt
