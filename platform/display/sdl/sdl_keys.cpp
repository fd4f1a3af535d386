// SDL keycodes and scancodes to virtual-key codes, by the table of
// key_table.h. Named keys go by keycode, the keypad by position; letters by
// keycode when the layout gives an ASCII letter and by position otherwise;
// the digit row always by position, as a keyboard with shifted digits (a
// French layout, say) still sends the digit codes there.
#include "display/sdl/sdl_keys.h"

#include "kernel/us_keyboard.h"

#include <windows.h>

namespace rt {

uint16_t vk_from_sdl_key(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    const SDL_Scancode code = key.scancode;
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint16_t>('A' + (sym - SDLK_a));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<uint16_t>('1' + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0) return '0';
    for (const PadKey& p : pad_keys())
        if (p.sdl == code) return (key.mod & KMOD_NUM) ? p.with_num_lock : p.without;
    for (const NamedKey& k : named_keys())
        if (k.sdl != 0 && k.sdl == sym) return k.vk;
    for (const PunctuationKey& p : punctuation_keys())
        if (p.symbol == sym) return p.vk;
    // A key whose symbol is no ASCII letter or punctuation (a Cyrillic
    // letter, an umlaut): by its place on the board.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<uint16_t>('A' + (code - SDL_SCANCODE_A));
    for (const PunctuationKey& p : punctuation_keys())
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
