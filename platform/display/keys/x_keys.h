// Keys by their X keysyms, and the pointer's buttons by X's numbers, in the
// runtime's terms: what the SDL display's X11 grabs and a locker's records
// bring (display/sdl/x11_guard.h) and what the Wayland display's keyboard
// reads through xkbcommon (whose keysyms are X's). The virtual-key codes
// and characters are those the keys give through SDL (display/sdl/
// sdl_keys.h), so that the program cannot tell which display read them.
#pragma once

#include "display/display.h"
#include "kernel/us_keyboard.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct XKey {
    uint16_t vk = 0;
    // The characters the key types, code page 1252 (control characters
    // included, as the key gives them); usually one, none for a key that
    // types nothing.
    std::string chars;
};

// The virtual-key code of a key by its symbols (keysym_table.h): `first` and
// `second` the key's own first two (unshifted and shifted, of the first
// group), `selected` the one that the modifiers held select.
uint16_t vk_from_x_keysyms(uint32_t first, uint32_t second, uint32_t selected);

// The character a key gives by itself, beyond the text it types: Enter
// 13, Escape 27, Tab 9, Backspace 8, and with Ctrl (without Alt) a letter's
// code 1..26, the other control codes, or no character at all (0). Empty
// when the key's character is the text it types.
std::optional<uint8_t> control_char(uint16_t vk, KeyModifiers held);

// The key of an X key press (or release) by its symbols and its text
// (UTF-8), as x11/key_symbols.h reads them, with the modifiers held.
XKey x_key(uint32_t first, uint32_t second, uint32_t selected, std::string_view text, KeyModifiers held, bool press);

// The X keys held down, for telling a press from auto-repeat: with
// detectable auto-repeat the server sends a key held down as presses alone.
class HeldKeys {
public:
    // Notes a press or a release of `keycode`; true for a press of a key
    // already down (a repeat).
    bool note(unsigned keycode, bool press) {
        const unsigned code = keycode & 0xFF;
        const bool repeat = press && m_down.test(code);
        m_down.set(code, press);
        return repeat;
    }
    void clear() { m_down.reset(); }

private:
    std::bitset<256> m_down;
};

// The runtime's input for a press (`repeat`: of a key already down) or a
// release of `key`: a key that types more than one character gives the
// rest as keys of their own that name no key, as SDL's text does.
void add_key_input(const XKey& key, bool press, bool repeat, std::vector<InputEvent>& input);

// The runtime's button of X's button 1, 2 or 3; the wheel (4 to 7) and the
// rest are none.
std::optional<MouseButton> x_button(unsigned button);

}  // namespace rt
