// X key events to virtual-key codes and characters. The key's code goes by
// the table of key_table.h, by the key's own symbols: its first (unshifted)
// symbol for letters and punctuation, and the digit row by either of its
// first two symbols, as a layout with shifted digits (a French one, say) has them
// second. Named keys and the keypad go by the symbol the modifiers select,
// so that Num Lock decides between the keypad's digits and its movement
// keys. The characters are what the X server's own lookup types, turned
// into the code page through Unicode.
#include "display/sdl/x11_keys.h"

#include "display/sdl/key_table.h"

#include "kernel/us_keyboard.h"

#include <X11/keysym.h>

namespace rt {

uint16_t vk_from_x_keysyms(uint32_t first, uint32_t second, uint32_t selected) {
    if (first >= XK_a && first <= XK_z) return static_cast<uint16_t>('A' + (first - XK_a));
    if (first >= XK_A && first <= XK_Z) return static_cast<uint16_t>('A' + (first - XK_A));
    for (const uint32_t s : {first, second})
        if (s >= XK_0 && s <= XK_9) return static_cast<uint16_t>('0' + (s - XK_0));
    for (const PadKey& p : pad_keys()) {
        if (selected == p.x_with_num_lock) return p.with_num_lock;
        if (selected == p.x_without) return p.without;
    }
    for (const NamedKey& k : named_keys())
        if (k.x != 0 && k.x == selected) return k.vk;
    for (const PunctuationKey& p : punctuation_keys())
        if (static_cast<uint32_t>(p.symbol) == first) return p.vk;
    return VK_UNASSIGNED;
}

// The press carries the first character itself, and the key's own release comes later as a
// separate call with `press` false, which adds a key_up with no character.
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
    // The cast through uint8_t keeps a character above 0x7F from being sign-extended where char is
    // signed: 0xE9 stays 233.
    in.ch = key.chars.empty() ? 0 : static_cast<uint8_t>(key.chars[0]);
    input.push_back(in);
    // Each further character goes down and up at once, because no release event will ever come for
    // it. With chars "ab" the list gets the key down with 'a', VK_NEUTRAL_CHAR down with 'b', then
    // VK_NEUTRAL_CHAR up with 0.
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
    // X numbers the middle button 2 and the right one 3, so the number cannot be cast to a left,
    // right, middle order.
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

#if BRIVEL_X11

#include "display/sdl/sdl_keys.h"
#include "display/sdl/sdl_text.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace rt {
namespace {

// The symbol as UTF-8, for the symbols beyond Latin-1 that the lookup
// gives no text for (the euro sign, Unicode symbols).
std::string utf8_of(KeySym sym) {
    // Stays 0 for a symbol that is neither the euro nor in the Unicode range, and the result is
    // then empty. In that range the code point is the symbol less 0x01000000.
    uint32_t c = 0;
    if (sym == XK_EuroSign)
        c = 0x20AC;
    else if (sym >= 0x01000100 && sym <= 0x0110FFFF)
        c = static_cast<uint32_t>(sym - 0x01000000);
    std::string out;
    // No one-byte form is needed: the smallest code point that gets here, other than 0, is 0x100.
    if (c < 0x800) {
        if (c == 0) return out;
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The euro sign, 0x20AC, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Latin-1 bytes as UTF-8.
std::string utf8_of_latin1(const char* bytes, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            // A Latin-1 byte is its own code point, so two bytes are enough: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace

XKey x_key(::Display* display, XEvent& event) {
    XKeyEvent& key = event.xkey;
    char bytes[16];
    KeySym selected = NoSymbol;
    const int n = XLookupString(&key, bytes, sizeof bytes, &selected, nullptr);
    XKey out;
    const auto code = static_cast<KeyCode>(key.keycode);
    out.vk = vk_from_x_keysyms(static_cast<uint32_t>(XkbKeycodeToKeysym(display, code, 0, 0)),
                               static_cast<uint32_t>(XkbKeycodeToKeysym(display, code, 0, 1)),
                               static_cast<uint32_t>(selected));
    if (event.type != KeyPress) return out;
    uint16_t mods = 0;
    if (key.state & ShiftMask) mods |= KMOD_SHIFT;
    if (key.state & ControlMask) mods |= KMOD_CTRL;
    if (key.state & Mod1Mask) mods |= KMOD_ALT;
    if (const std::optional<uint8_t> control = control_char_for_key(out.vk, mods)) {
        if (*control) out.chars.assign(1, static_cast<char>(*control));
        return out;
    }
    out.chars = cp1252_chars(n > 0 ? utf8_of_latin1(bytes, n) : utf8_of(selected));
    return out;
}

}  // namespace rt

#endif
