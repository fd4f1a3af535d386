// X key events to virtual-key codes and characters. The key's code goes by
// the key's own symbols: its first (unshifted) symbol for letters, named
// keys and punctuation, and the digit row by either of its first two
// symbols, as a layout with shifted digits (a French one, say) has them
// second. Named keys and the keypad go by the symbol the modifiers select,
// so that Num Lock decides between the keypad's digits and its movement
// keys. The characters are what the X server's own lookup types, turned
// into the code page through Unicode.
#include "display/sdl/x11_keys.h"

#include "kernel/us_keyboard.h"

namespace rt {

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

#include <windows.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <array>

namespace rt {
namespace {

// Keys beyond those of windows.h, as sdl_keys.cpp gives them.
constexpr uint16_t VK_SYSTEM_LEFT = 0x5B;
constexpr uint16_t VK_SYSTEM_RIGHT = 0x5C;
constexpr uint16_t VK_APPLICATION_MENU = 0x5D;

struct SymKey {
    KeySym sym;
    uint16_t vk;
};

// Looked up with the symbol the modifiers select. Left and right variants share one code, except
// for the two Super keys. XK_ISO_Left_Tab is what Shift+Tab commonly selects, so Tab keeps its
// code under Shift. XK_KP_Begin is the keypad's 5 without Num Lock. The array's size is written
// out and has to grow with the entries.
constexpr std::array<SymKey, 57> NAMED{{
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Escape, VK_ESCAPE},
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_space, VK_SPACE},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Scroll_Lock, VK_SCROLL},
    {XK_Pause, VK_PAUSE},
    {XK_Print, VK_SNAPSHOT},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_Home, VK_HOME},
    {XK_End, VK_END},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_Left, VK_LEFT},
    {XK_Right, VK_RIGHT},
    {XK_Up, VK_UP},
    {XK_Down, VK_DOWN},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Mode_switch, VK_MENU},
    {XK_Super_L, VK_SYSTEM_LEFT},
    {XK_Super_R, VK_SYSTEM_RIGHT},
    {XK_Menu, VK_APPLICATION_MENU},
    {XK_Clear, VK_CLEAR},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Delete, VK_DELETE},
    {XK_KP_Insert, VK_INSERT},
    {XK_KP_End, VK_END},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Home, VK_HOME},
    {XK_KP_Up, VK_UP},
    {XK_KP_Prior, VK_PRIOR},
    {XK_F1, VK_F1},
    {XK_F2, VK_F2},
    {XK_F3, VK_F3},
    {XK_F4, VK_F4},
    {XK_F5, VK_F5},
}};

// Searched after NAMED with the same selected symbol; F13 and above are in neither table and end
// as VK_UNASSIGNED.
constexpr std::array<SymKey, 7> MORE_FUNCTION_KEYS{{
    {XK_F6, VK_F6},
    {XK_F7, VK_F7},
    {XK_F8, VK_F8},
    {XK_F9, VK_F9},
    {XK_F10, VK_F10},
    {XK_F11, VK_F11},
    {XK_F12, VK_F12},
}};

// Looked up with the unshifted symbol, so Shift does not change the code: Shift with the US
// semicolon key selects XK_colon, yet the key still gives VK_US_SEMICOLON.
constexpr std::array<SymKey, 11> PUNCTUATION{{
    {XK_semicolon, VK_US_SEMICOLON},
    {XK_equal, VK_US_EQUALS},
    {XK_comma, VK_US_COMMA},
    {XK_minus, VK_US_MINUS},
    {XK_period, VK_US_PERIOD},
    {XK_slash, VK_US_SLASH},
    {XK_grave, VK_US_GRAVE},
    {XK_bracketleft, VK_US_LBRACKET},
    {XK_backslash, VK_US_BACKSLASH},
    {XK_bracketright, VK_US_RBRACKET},
    {XK_apostrophe, VK_US_QUOTE},
}};

// Linear search; 0 means not found, so no entry may have 0 as its code.
template <size_t N>
uint16_t find(const std::array<SymKey, N>& table, KeySym sym) {
    for (const SymKey& k : table)
        if (k.sym == sym) return k.vk;
    return 0;
}

// The order of the tests matters: letters and digits go by the key's own symbols before the
// selected symbol is looked at, so Shift and Caps Lock cannot change their code.
uint16_t vk_of(::Display* display, XKeyEvent& key, KeySym selected) {
    const auto code = static_cast<KeyCode>(key.keycode);
    // Group 0, levels 0 and 1: the key's plain and shifted symbols in its first layout, whatever
    // modifiers the event has.
    const KeySym first = XkbKeycodeToKeysym(display, code, 0, 0);
    const KeySym second = XkbKeycodeToKeysym(display, code, 0, 1);
    if (first >= XK_a && first <= XK_z) return static_cast<uint16_t>('A' + (first - XK_a));
    if (first >= XK_A && first <= XK_Z) return static_cast<uint16_t>('A' + (first - XK_A));
    // On a French layout the key with XK_ampersand first and XK_1 second gives '1'. Keypad digits
    // have symbols of their own (XK_KP_0 and on) and do not match here.
    for (const KeySym s : {first, second})
        if (s >= XK_0 && s <= XK_9) return static_cast<uint16_t>('0' + (s - XK_0));
    // With Num Lock on, the keypad's 7 selects XK_KP_7 and gives VK_NUMPAD0 + 7; with it off, it
    // selects XK_KP_Home, which NAMED turns into VK_HOME.
    if (selected >= XK_KP_0 && selected <= XK_KP_9) return static_cast<uint16_t>(VK_NUMPAD0 + (selected - XK_KP_0));
    if (const uint16_t vk = find(NAMED, selected)) return vk;
    if (const uint16_t vk = find(MORE_FUNCTION_KEYS, selected)) return vk;
    if (const uint16_t vk = find(PUNCTUATION, first)) return vk;
    // A key such as the German o with umlaut ends here; x_key still looks up its character.
    return VK_UNASSIGNED;
}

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
    // One call gives both the text and the symbol selected by the modifiers. The text is not
    // null-terminated, so its length `n` goes along with it.
    const int n = XLookupString(&key, bytes, sizeof bytes, &selected, nullptr);
    XKey out;
    out.vk = vk_of(display, key, selected);
    // A release types nothing, so its key has a code but no characters.
    if (event.type != KeyPress) return out;
    // The modifiers are restated as SDL's flags, because control_char_for_key takes them in that
    // form. Mod1 is taken as Alt.
    uint16_t mods = 0;
    if (key.state & ShiftMask) mods |= KMOD_SHIFT;
    if (key.state & ControlMask) mods |= KMOD_CTRL;
    if (key.state & Mod1Mask) mods |= KMOD_ALT;
    // An answer here settles the characters, and the server's text is not used. A value of 0 means
    // that the key types nothing, so `chars` stays empty instead of holding a null character.
    if (const std::optional<uint8_t> control = control_char_for_key(out.vk, mods)) {
        if (*control) out.chars.assign(1, static_cast<char>(*control));
        return out;
    }
    // Without text from the lookup, the symbol itself is tried; a key such as Shift comes out
    // empty both ways.
    out.chars = cp1252_chars(n > 0 ? utf8_of_latin1(bytes, n) : utf8_of(selected));
    return out;
}

}  // namespace rt

#endif
