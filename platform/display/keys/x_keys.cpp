// X keys to virtual-key codes, by the table of keysym_table.h and the key's
// own symbols: its first (unshifted) symbol for letters and punctuation, and
// the digit row by either of its first two symbols, as a layout with shifted
// digits (a French one, say) has them second. Named keys and the keypad go
// by the symbol the modifiers select, so that Num Lock decides between the
// keypad's digits and its movement keys. The characters are the text the
// server's lookup types, in the code page, or the control character the key
// gives with Ctrl, as SDL's keys give them (display/sdl/sdl_keys.h). And the runtime's
// input of an X key or button. Reading an X key event itself is brivel_x11's
// (x11/key_symbols.h).
#include "display/keys/x_keys.h"

#include "display/keys/key_text.h"
#include "display/keys/keysym_table.h"

#include "kernel/us_keyboard.h"

#include <windows.h>

#include <X11/keysym.h>

namespace rt {

uint16_t vk_from_x_keysyms(uint32_t first, uint32_t second, uint32_t selected) {
    if (first >= XK_a && first <= XK_z) return static_cast<uint16_t>('A' + (first - XK_a));
    if (first >= XK_A && first <= XK_Z) return static_cast<uint16_t>('A' + (first - XK_A));
    for (const uint32_t s : {first, second})
        if (s >= XK_0 && s <= XK_9) return static_cast<uint16_t>('0' + (s - XK_0));
    for (const PadKeysym& p : pad_keysyms()) {
        if (selected == p.x_with_num_lock) return p.with_num_lock;
        if (selected == p.x_without) return p.without;
    }
    for (const NamedKeysym& k : named_keysyms())
        if (k.x == selected) return k.vk;
    for (const PunctuationSymbol& p : punctuation_symbols())
        if (static_cast<uint32_t>(p.symbol) == first) return p.vk;
    return VK_UNASSIGNED;
}

XKey x_key(uint32_t first, uint32_t second, uint32_t selected, std::string_view text, KeyModifiers held, bool press) {
    XKey out;
    out.vk = vk_from_x_keysyms(first, second, selected);
    if (!press) return out;
    if (const std::optional<uint8_t> control = control_char(out.vk, held)) {
        if (*control) out.chars.assign(1, static_cast<char>(*control));
        return out;
    }
    out.chars = cp1252_chars(text);
    return out;
}

std::optional<uint8_t> control_char(uint16_t vk, KeyModifiers held) {
    // Ctrl with Alt is how some layouts reach their third symbols: that
    // text comes as text.
    if (held.ctrl && !held.alt) return char_for_key(vk, KeyModifiers{.shift = held.shift, .ctrl = true, .alt = false});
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

void add_key_input(const XKey& key, bool press, bool repeat, std::vector<InputEvent>& input) {
    InputEvent in;
    in.vk = key.vk;
    if (!press) {
        in.kind = InputEvent::Kind::key_up;
        input.push_back(in);
        return;
    }
    in.kind = InputEvent::Kind::key_down;
    in.repeat = repeat;
    in.ch = key.chars.empty() ? 0 : static_cast<uint8_t>(key.chars[0]);
    input.push_back(in);
    for (size_t i = 1; i < key.chars.size(); ++i) {
        InputEvent more;
        more.kind = InputEvent::Kind::key_down;
        more.vk = VK_NEUTRAL_CHAR;
        more.ch = static_cast<uint8_t>(key.chars[i]);
        input.push_back(more);
        more.kind = InputEvent::Kind::key_up;
        more.ch = 0;
        input.push_back(more);
    }
}

std::optional<MouseButton> x_button(unsigned button) {
    switch (button) {
        case 1:
            return MouseButton::left;
        case 2:
            return MouseButton::middle;
        case 3:
            return MouseButton::right;
        default:
            return std::nullopt;
    }
}

}  // namespace rt
