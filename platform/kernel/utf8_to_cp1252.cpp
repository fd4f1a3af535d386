// UTF-8 decoding (shortest forms only, no surrogates) and the mapping of
// code points back to code page 1252 bytes, the inverse of the code page's
// own table in kernel/codepage.h.
#include "kernel/utf8_to_cp1252.h"

#include "kernel/codepage.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace rt {
namespace {

// The byte of a code point: Latin-1 outside the row 0x80..0x9F, whose
// characters come from all over Unicode. The row's five undefined bytes
// stand for the C1 controls of their own value, as on the way out.
std::optional<uint8_t> cp1252_byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
    for (unsigned b = 0x80; b <= 0x9F; ++b)
        if (cp1252_code_point(static_cast<unsigned char>(b)) == cp) return static_cast<uint8_t>(b);
    return std::nullopt;
}

// Decodes one character at `at`, moving past it; nullopt for a byte
// sequence that is not a character.
std::optional<char32_t> decode_one(std::string_view s, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    const uint8_t lead = byte(at);
    int extra;
    char32_t cp;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + extra >= s.size()) return std::nullopt;  // cut short
    for (int i = 1; i <= extra; ++i) {
        const uint8_t b = byte(at + i);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t SHORTEST[] = {0, 0x80, 0x800, 0x10000};
    if (cp < SHORTEST[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    at += extra + 1;
    return cp;
}

}  // namespace

Result<std::string> utf8_text_to_cp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> cp = decode_one(utf8, at);
        if (!cp) return Failure{"the text is not valid UTF-8"};
        if (*cp == 0) return Failure{"the text holds a NUL character"};
        const std::optional<uint8_t> b = cp1252_byte(*cp);
        if (!b) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "character U+%04X is not in code page 1252", static_cast<unsigned>(*cp));
            return Failure{buf};
        }
        out.push_back(static_cast<char>(*b));
    }
    return out;
}

}  // namespace rt
