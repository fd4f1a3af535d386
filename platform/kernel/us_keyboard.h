// The US keyboard as the displays see it: key names to virtual-key codes,
// the character a key gives with the modifiers held, and the keys a US
// keyboard presses to type a character.
//
// Virtual-key codes are those of windows.h; letters and digits are their
// ASCII upper-case codes. Characters are code page 1252 bytes, 0 for none.
// The headless display reads key names from its script with this table; a
// display with a real keyboard can use the code-to-character parts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rt {

// The punctuation keys of a US keyboard, which windows.h does not name.
inline constexpr uint16_t VK_US_SEMICOLON = 0xBA;  // ; :
inline constexpr uint16_t VK_US_EQUALS = 0xBB;     // = +
inline constexpr uint16_t VK_US_COMMA = 0xBC;      // , <
inline constexpr uint16_t VK_US_MINUS = 0xBD;      // - _
inline constexpr uint16_t VK_US_PERIOD = 0xBE;     // . >
inline constexpr uint16_t VK_US_SLASH = 0xBF;      // / ?
inline constexpr uint16_t VK_US_GRAVE = 0xC0;      // ` ~
inline constexpr uint16_t VK_US_LBRACKET = 0xDB;   // [ {
inline constexpr uint16_t VK_US_BACKSLASH = 0xDC;  // \ |
inline constexpr uint16_t VK_US_RBRACKET = 0xDD;   // ] }
inline constexpr uint16_t VK_US_QUOTE = 0xDE;      // ' "
// The key code that carries a character no US key gives: its key-down
// brings the character along, and nothing else reads the code.
inline constexpr uint16_t VK_NEUTRAL_CHAR = 0xE7;

// The modifiers held while a key goes down.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The key a name stands for, ignoring case: "F1", "Enter", "PageUp", "a",
// "5", ";", "Shift" (the full list is in docs/headless.md). A name gives a
// key, never a shifted character: "A" is the same key as "a", and "!" is
// not a key name.
std::optional<uint16_t> vk_from_name(std::string_view name);

// Whether the key is Shift, Ctrl or Alt.
bool is_modifier_vk(uint16_t vk);

// The character (code page 1252) the key gives with these modifiers held,
// or 0: letters by Shift, Ctrl with a letter its control code (1..26),
// punctuation and digits as on a US layout. Alt does not change it.
uint8_t char_for_key(uint16_t vk, KeyModifiers mods);

// The key that types the character on a US keyboard and whether Shift is
// held for it. None for characters that no US key gives.
struct KeyStroke {
    uint16_t vk = 0;
    bool shift = false;
};
std::optional<KeyStroke> stroke_for_char(uint8_t ch);

}  // namespace rt
