// SDL keycodes and scancodes to virtual-key codes, by the table of
// key_table.h. Named keys go by keycode, the keypad by position; letters by
// keycode when the layout gives an ASCII letter and by position otherwise;
// the digit row always by position, as a keyboard with shifted digits (a
// French layout, say) still sends the digit codes there.
#include "display/sdl/sdl_keys.h"

#include "display/keys/x_keys.h"
#include "kernel/us_keyboard.h"

#include <windows.h>

namespace rt {

uint16_t vk_from_sdl_key(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    const SDL_Scancode code = key.scancode;
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint16_t>('A' + (sym - SDLK_a));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<uint16_t>('1' + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0) return '0';
    const std::span<const PadKeysym> pad = pad_keysyms();
    for (size_t i = 0; i < pad.size() && i < pad_positions().size(); ++i)
        if (pad_positions()[i] == code) return (key.mod & KMOD_NUM) ? pad[i].with_num_lock : pad[i].without;
    for (const NamedKey& k : named_keys())
        if (k.sdl != 0 && k.sdl == sym) return k.vk;
    const std::span<const PunctuationSymbol> punctuation = punctuation_symbols();
    for (const PunctuationSymbol& p : punctuation)
        if (p.symbol == sym) return p.vk;
    // A key whose symbol is no ASCII letter or punctuation (a Cyrillic
    // letter, an umlaut): by its place on the board.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<uint16_t>('A' + (code - SDL_SCANCODE_A));
    for (size_t i = 0; i < punctuation.size() && i < punctuation_positions().size(); ++i)
        if (punctuation_positions()[i] == code) return punctuation[i].vk;
    return VK_UNASSIGNED;
}

std::optional<uint8_t> control_char_for_key(uint16_t vk, uint16_t sdl_mods) {
    return control_char(vk, KeyModifiers{.shift = (sdl_mods & KMOD_SHIFT) != 0,
                                         .ctrl = (sdl_mods & KMOD_CTRL) != 0,
                                         .alt = (sdl_mods & KMOD_ALT) != 0});
}

}  // namespace rt
