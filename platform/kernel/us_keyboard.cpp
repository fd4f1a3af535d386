// The US keyboard table: one row per key that gives characters, with its
// plain and shifted character, and the names of the keys that give none.
#include "kernel/us_keyboard.h"

#include <windows.h>

#include <array>
#include <cctype>

namespace rt {
namespace {

// One key and the bytes it types without and with Shift. No key code repeats in the table and no
// byte belongs to two keys, so a search in either direction has one answer. Space, Tab, Enter,
// Escape and Backspace hold the same byte twice because Shift does not alter them.
struct CharKey {
    uint16_t vk;
    uint8_t plain;
    uint8_t shifted;
};

// Keys of a US layout other than the letters, with what they type.
constexpr std::array<CharKey, 26> CHAR_KEYS{{
    {'0', '0', ')'},
    {'1', '1', '!'},
    {'2', '2', '@'},
    {'3', '3', '#'},
    {'4', '4', '$'},
    {'5', '5', '%'},
    {'6', '6', '^'},
    {'7', '7', '&'},
    {'8', '8', '*'},
    {'9', '9', '('},
    {VK_US_SEMICOLON, ';', ':'},
    {VK_US_EQUALS, '=', '+'},
    {VK_US_COMMA, ',', '<'},
    {VK_US_MINUS, '-', '_'},
    {VK_US_PERIOD, '.', '>'},
    {VK_US_SLASH, '/', '?'},
    {VK_US_GRAVE, '`', '~'},
    {VK_US_LBRACKET, '[', '{'},
    {VK_US_BACKSLASH, '\\', '|'},
    {VK_US_RBRACKET, ']', '}'},
    {VK_US_QUOTE, '\'', '"'},
    {VK_SPACE, ' ', ' '},
    {VK_TAB, '\t', '\t'},
    {VK_RETURN, '\r', '\r'},
    {VK_ESCAPE, 27, 27},
    {VK_BACK, '\b', '\b'},
}};

struct NamedKey {
    std::string_view name;
    uint16_t vk;
};

// Lower-case names, with synonyms such as "esc" and "escape". The array size must match the
// entries: a larger one would add empty names with code 0.
constexpr std::array<NamedKey, 30> NAMED_KEYS{{
    {"enter", VK_RETURN},    {"return", VK_RETURN},
    {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},
    {"tab", VK_TAB},         {"space", VK_SPACE},
    {"backspace", VK_BACK},  {"delete", VK_DELETE},
    {"del", VK_DELETE},      {"insert", VK_INSERT},
    {"ins", VK_INSERT},      {"home", VK_HOME},
    {"end", VK_END},         {"pageup", VK_PRIOR},
    {"pgup", VK_PRIOR},      {"pagedown", VK_NEXT},
    {"pgdn", VK_NEXT},       {"left", VK_LEFT},
    {"right", VK_RIGHT},     {"up", VK_UP},
    {"down", VK_DOWN},       {"shift", VK_SHIFT},
    {"ctrl", VK_CONTROL},    {"control", VK_CONTROL},
    {"alt", VK_MENU},        {"capslock", VK_CAPITAL},
    {"numlock", VK_NUMLOCK}, {"scrolllock", VK_SCROLL},
    {"pause", VK_PAUSE},     {"printscreen", VK_SNAPSHOT},
}};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts are needed because tolower is undefined for a negative char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const CharKey* char_key(uint16_t vk) {
    for (const CharKey& k : CHAR_KEYS)
        if (k.vk == vk) return &k;
    return nullptr;
}

// Ctrl with a key gives the control code of its character where a
// keyboard has one, and no character otherwise.
uint8_t ctrl_char(uint16_t vk, bool shift) {
    // Shift makes no difference to a letter: Ctrl+C is 0x43 - 0x41 + 1 = 3 either way.
    if (vk >= 'A' && vk <= 'Z') return static_cast<uint8_t>(vk - 'A' + 1);
    switch (vk) {
        case VK_US_LBRACKET:
            return 27;
        case VK_US_BACKSLASH:
            return 28;
        case VK_US_RBRACKET:
            return 29;
        // Codes 30 and 31 belong to the shifted characters ^ and _, so without Shift these two
        // keys give nothing.
        case '6':
            return shift ? 30 : 0;
        case VK_US_MINUS:
            return shift ? 31 : 0;
        // Enter gives a line feed with Ctrl, but a carriage return without it, through CHAR_KEYS.
        case VK_RETURN:
            return '\n';
        case VK_BACK:
            return 127;
        case VK_SPACE:
            return ' ';
        case VK_ESCAPE:
            return 27;
        default:
            return 0;
    }
}

}  // namespace

std::optional<uint16_t> vk_from_name(std::string_view name) {
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isalpha(c)) return static_cast<uint16_t>(std::toupper(c));
        // Searching the plain column alone keeps "!" from naming a key, and the test against the
        // blank leaves Space and the control characters to their spelled-out names.
        for (const CharKey& k : CHAR_KEYS)
            if (k.plain == c && c > ' ') return k.vk;
        return std::nullopt;
    }
    // One-character names are settled above, so "f" is the letter key. No entry of NAMED_KEYS this
    // short starts with f, so a bad number can end the search here.
    if ((name[0] == 'f' || name[0] == 'F') && name.size() <= 3) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        // A leading zero is refused, so "F01" is no key; "F12" gives n = 12 and VK_F1 + 11.
        if (name[1] != '0' && n >= 1 && n <= 12) return static_cast<uint16_t>(VK_F1 + n - 1);
        return std::nullopt;
    }
    for (const NamedKey& k : NAMED_KEYS)
        if (equal_ignoring_case(k.name, name)) return k.vk;
    return std::nullopt;
}

bool is_modifier_vk(uint16_t vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
}

uint8_t char_for_key(uint16_t vk, KeyModifiers mods) {
    // Ctrl settles the answer even when it gives 0, so Ctrl+1 gives no character rather than "1".
    if (mods.ctrl) return ctrl_char(vk, mods.shift);
    if (vk >= 'A' && vk <= 'Z') return static_cast<uint8_t>(mods.shift ? vk : vk - 'A' + 'a');
    if (const CharKey* k = char_key(vk)) return mods.shift ? k->shifted : k->plain;
    return 0;
}

std::optional<KeyStroke> stroke_for_char(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') return KeyStroke{static_cast<uint16_t>(ch - 'a' + 'A'), false};
    if (ch >= 'A' && ch <= 'Z') return KeyStroke{ch, true};
    // A line feed is in no row of the table; it is typed with Enter, as a carriage return is
    // through its row.
    if (ch == '\n') return KeyStroke{VK_RETURN, false};
    for (const CharKey& k : CHAR_KEYS) {
        // The plain column goes first, so a blank, the same in both, needs no Shift; "%" matches
        // only as a shifted character and gives key 5 with Shift.
        if (k.plain == ch) return KeyStroke{k.vk, false};
        if (k.shifted == ch) return KeyStroke{k.vk, true};
    }
    return std::nullopt;
}

}  // namespace rt
