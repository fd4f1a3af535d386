// Case tables and the conversion to UTF-8 for code page 1252. The tables
// are built once, at compile time, from the rules in codepage.h.
#include "kernel/codepage.h"

#include <array>

namespace rt {
namespace {

using Table = std::array<unsigned char, 256>;

constexpr Table make_upper_table() {
    Table t{};
    // Starting from identity lets a byte without a case pair map to itself.
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
    // Stops at 0xFE because 0xFF - 0x20 would give the sharp s, 0xDF; its partner 0x9F is set
    // below.
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7) t[c] = static_cast<unsigned char>(c - 0x20);
    t[0x9A] = 0x8A;
    t[0x9C] = 0x8C;
    t[0x9E] = 0x8E;
    t[0xFF] = 0x9F;
    return t;
}

constexpr Table make_lower_table(const Table& upper) {
    Table t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
    // Inverts the upper table: upper[0xE9] is 0xC9, so t[0xC9] becomes 0xE9. No two changed bytes
    // may share an upper-case form, or the later would win.
    for (int c = 0; c < 256; ++c)
        if (upper[c] != c) t[upper[c]] = static_cast<unsigned char>(c);
    return t;
}

constexpr Table UPPER = make_upper_table();
// Derived from UPPER, so it has to come after it.
constexpr Table LOWER = make_lower_table(UPPER);

// Code points of 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> ROW_80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

unsigned char cp1252_upper(unsigned char c) {
    return UPPER[c];
}
unsigned char cp1252_lower(unsigned char c) {
    return LOWER[c];
}

char32_t cp1252_code_point(unsigned char c) {
    // Byte 0x80 reads entry 0, 0x20AC; outside this row the byte is its own code point.
    if (c >= 0x80 && c <= 0x9F) return ROW_80[c - 0x80];
    return c;
}

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    // Only a lower bound: bytes from 0x80 up grow to two or three.
    out.reserve(text.size());
    for (char byte : text) {
        char32_t cp = cp1252_code_point(static_cast<unsigned char>(byte));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // 0x20AC becomes 0xE2 0x82 0xAC; ROW_80 holds 16-bit values, so three bytes are
            // enough.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace rt
