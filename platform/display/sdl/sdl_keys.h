// The keyboard as SDL reports it, in the runtime's terms: the virtual-key
// code of a key, and the character a key gives by itself where no text
// input comes with it (control characters).
#pragma once

#include "display/sdl/key_table.h"

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace rt {

// The virtual-key code of an SDL key. Letters follow the layout (the key
// that types "a" is 'A'); the digit row and the punctuation keys that the
// layout leaves without an ASCII symbol go by their position.
uint16_t vk_from_sdl_key(const SDL_Keysym& key);

// The character of a key that SDL does not deliver as text input, with
// SDL's modifiers held: control_char() (display/keys/x_keys.h).
std::optional<uint8_t> control_char_for_key(uint16_t vk, uint16_t sdl_mods);

}  // namespace rt
