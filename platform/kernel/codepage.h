// Code page 1252, the character set of every string the programs hand to
// the runtime: its upper- and lower-case tables, as the text functions and
// the profile files use them, and the conversion to UTF-8 for what the
// runtime shows or dumps to the outside world.
//
// The case tables pair a-z with A-Z, the accented letters 0xE0..0xFE with
// 0xC0..0xDE (but the division sign 0xF7 and the multiplication sign 0xD7
// are not letters), and the four letters of the 0x80 row: 0x9A/0x8A,
// 0x9C/0x8C, 0x9E/0x8E and 0xFF/0x9F. The sharp s 0xDF and the micro sign
// 0xB5 have no upper-case form in this code page and stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace rt {

unsigned char cp1252_upper(unsigned char c);
unsigned char cp1252_lower(unsigned char c);

// The Unicode code point of a byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, so that no byte is lost on the way out.
char32_t cp1252_code_point(unsigned char c);

// Bytes in code page 1252 to UTF-8.
std::string cp1252_to_utf8(std::string_view text);

}  // namespace rt
