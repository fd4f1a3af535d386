// Text input arrives as UTF-8, one character a key in the usual case and a
// whole composed string from an input method. The text is cut into UTF-8
// sequences by their lead bytes and each is converted on its own, so that
// one character the code page lacks does not take the others with it.
#include "display/keys/key_text.h"

#include "kernel/utf8_to_cp1252.h"

#include <algorithm>
#include <string>
#include <variant>

namespace rt {
namespace {

// The length of the UTF-8 sequence that starts with `lead`; a stray
// continuation byte or a bad lead counts as one byte (which the conversion
// then refuses).
size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The C0 controls, DEL, and the five bytes that the code page leaves
// undefined, which only C1 controls convert to.
bool is_control(uint8_t ch) {
    return ch < 0x20 || ch == 0x7F || ch == 0x81 || ch == 0x8D || ch == 0x8F || ch == 0x90 || ch == 0x9D;
}

}  // namespace

std::string cp1252_chars(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        const size_t n = std::min(sequence_length(static_cast<unsigned char>(text[at])), text.size() - at);
        const auto converted = utf8_text_to_cp1252(text.substr(at, n));
        at += n;
        if (converted && converted->size() == 1)
            if (!is_control(static_cast<uint8_t>((*converted)[0]))) out += *converted;
    }
    return out;
}

}  // namespace rt
