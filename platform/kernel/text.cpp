// The KERNEL text functions: comparisons, copies and case conversion in
// code page 1252, and the wsprintf formatter. See text.h for the rules.
#include "kernel/text.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kernel/codepage.h"

namespace rt {
namespace {

// Orders two texts byte by byte after passing each byte through the key. Bytes are compared
// unsigned, so a key of 0x80 or more ranks above ASCII. When the shared length matches, the
// shorter text comes first: "ab" against "abc" gives -1.
template <class Key>
int compare_by(std::string_view a, std::string_view b, Key key) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = key(static_cast<unsigned char>(a[i]));
        unsigned char y = key(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// A null pointer becomes an empty text, so lstrcmp finds null equal to "" and below any text that
// is not empty.
std::string_view view_of(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

// One conversion: %[-0][width][.precision][l]type.
struct Spec {
    bool left = false;
    bool zero = false;
    std::size_t width = 0;
    // Kept apart from the number because "%.0d" and "%d" differ: the first prints nothing for a
    // zero value.
    bool has_precision = false;
    std::size_t precision = 0;
    bool is_long = false;
    // Stays 0 when the format ends inside a conversion.
    char type = 0;
};

// Reads a decimal field of the format; values past the output limit mean
// nothing, so they are held at it.
std::size_t read_count(const char*& p) {
    std::size_t n = 0;
    while (*p >= '0' && *p <= '9') {
        // Holding the count at the limit in each round also keeps the multiplication from
        // overflowing; the remaining digits are still consumed.
        n = std::min(n * 10 + static_cast<std::size_t>(*p - '0'), FORMAT_LIMIT);
        ++p;
    }
    return n;
}

// Leaves p just past the type letter. Flags may repeat and come in any order, and leading zeros
// are taken here before the width is read: "%08d" gives the zero flag and width 8.
Spec read_spec(const char*& p) {
    Spec spec;
    for (;; ++p) {
        if (*p == '-')
            spec.left = true;
        else if (*p == '0')
            spec.zero = true;
        else
            break;
    }
    spec.width = read_count(p);
    if (*p == '.') {
        ++p;
        spec.has_precision = true;
        // A point with no digits after it reads as precision 0.
        spec.precision = read_count(p);
    }
    if (*p == 'l') {
        spec.is_long = true;
        ++p;
    }
    spec.type = *p;
    // The terminator is not stepped over, so the loop in format_text still sees the end of the
    // format.
    if (*p) ++p;
    return spec;
}

std::string digits_of(uint32_t value, unsigned base, bool upper_case) {
    const char* digits = upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    // Runs at least once, so 0 yields "0". Digits come out lowest first, hence the reversal: 26 in
    // base 16 gives "a", "1", then "1a".
    do {
        out += digits[value % base];
        value /= base;
    } while (value != 0);
    std::reverse(out.begin(), out.end());
    return out;
}

// The sign is passed apart from the body so that zeros can go between them: -42 under "%05d"
// becomes "-0042". The left flag wins over the zero flag, and a text wider than the width is not
// cut.
void pad(std::string& out, const Spec& spec, std::string_view sign, std::string body) {
    std::size_t len = sign.size() + body.size();
    std::size_t fill = spec.width > len ? spec.width - len : 0;
    if (spec.left) {
        out.append(sign).append(body).append(fill, ' ');
    } else if (spec.zero) {
        out.append(sign).append(fill, '0').append(body);
    } else {
        out.append(fill, ' ').append(sign).append(body);
    }
}

void put_integer(std::string& out, const Spec& spec, va_list& args) {
    // One int is taken with or without the l; the flag only decides whether all 32 bits count or
    // the low 16.
    int raw = va_arg(args, int);
    bool is_signed = spec.type == 'd' || spec.type == 'i';
    bool negative = false;
    uint32_t magnitude;
    if (spec.is_long) {
        auto v = static_cast<uint32_t>(raw);
        negative = is_signed && static_cast<int32_t>(v) < 0;
        magnitude = negative ? 0u - v : v;
    } else {
        auto v = static_cast<uint16_t>(raw);
        negative = is_signed && static_cast<int16_t>(v) < 0;
        // Without l, 40000 under %d is negative as 16 bits, so its magnitude is 65536 - 40000 =
        // 25536 and "-25536" is printed; %u prints 40000.
        magnitude = negative ? 0x10000u - v : v;
    }
    unsigned base = (spec.type == 'x' || spec.type == 'X') ? 16 : 10;
    std::string body;
    if (!(spec.has_precision && spec.precision == 0 && magnitude == 0))
        body = digits_of(magnitude, base, spec.type == 'X');
    // Precision counts digits without the sign: -42 under "%.5d" gives "-00042". Any width beyond
    // that is filled with blanks, since a precision cancels the zero flag below.
    if (spec.has_precision && body.size() < spec.precision) body.insert(0, spec.precision - body.size(), '0');
    Spec layout = spec;
    if (spec.has_precision) layout.zero = false;
    pad(out, layout, negative ? "-" : "", std::move(body));
}

void put_string(std::string& out, const Spec& spec, const char* s) {
    std::string_view text = s ? std::string_view(s) : std::string_view("(null)");
    if (spec.has_precision && text.size() > spec.precision) text = text.substr(0, spec.precision);
    Spec layout = spec;
    layout.zero = false;
    pad(out, layout, "", std::string(text));
}

}  // namespace

int compare_text(std::string_view a, std::string_view b) {
    return compare_by(a, b, [](unsigned char c) { return c; });
}

int compare_text_nocase(std::string_view a, std::string_view b) {
    return compare_by(a, b, cp1252_upper);
}

bool equal_text_nocase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compare_text_nocase(a, b) == 0;
}

void upper_text(char* text) {
    for (; *text; ++text) *text = static_cast<char>(cp1252_upper(static_cast<unsigned char>(*text)));
}

void lower_text(char* text) {
    for (; *text; ++text) *text = static_cast<char>(cp1252_lower(static_cast<unsigned char>(*text)));
}

std::string format_text(const char* format, va_list args) {
    std::string out;
    va_list ap;
    // Works on a copy, which leaves the caller's list unread. The copy is also a true va_list that
    // put_integer can take by reference, which a parameter is not where va_list is an array type.
    va_copy(ap, args);
    const char* p = format ? format : "";
    // The limit is tested only between pieces, so one wide conversion can overshoot it; the resize
    // after the loop cuts the excess.
    while (*p && out.size() < FORMAT_LIMIT - 1) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        ++p;
        Spec spec = read_spec(p);
        switch (spec.type) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
                put_integer(out, spec, ap);
                break;
            case 'c': {
                Spec layout = spec;
                layout.zero = false;
                // A zero character is added as a real NUL byte and counts in the length.
                pad(out, layout, "", std::string(1, static_cast<char>(va_arg(ap, int))));
                break;
            }
            case 's':
                put_string(out, spec, va_arg(ap, const char*));
                break;
            case 0:
                break;
            default:
                // Takes no argument and drops flags and width; this is also how "%%" prints a
                // single percent sign.
                out += spec.type;
                break;
        }
    }
    va_end(ap);
    if (out.size() > FORMAT_LIMIT - 1) out.resize(FORMAT_LIMIT - 1);
    return out;
}

}  // namespace rt

// ---- The Windows API ----

int WINAPI lstrcmp(LPCSTR lpsz1, LPCSTR lpsz2) {
    return rt::compare_text(rt::view_of(lpsz1), rt::view_of(lpsz2));
}

int WINAPI lstrcmpi(LPCSTR lpsz1, LPCSTR lpsz2) {
    return rt::compare_text_nocase(rt::view_of(lpsz1), rt::view_of(lpsz2));
}

int WINAPI lstrlen(LPCSTR lpsz) {
    return lpsz ? static_cast<int>(std::strlen(lpsz)) : 0;
}

LPSTR WINAPI lstrcpy(LPSTR lpszDest, LPCSTR lpszSrc) {
    // A null on either side leaves the destination untouched. Otherwise the caller must provide
    // room for the text and its terminator.
    if (!lpszDest || !lpszSrc) return nullptr;
    return std::strcpy(lpszDest, lpszSrc);
}

LPSTR WINAPI lstrcat(LPSTR lpszDest, LPCSTR lpszSrc) {
    if (!lpszDest || !lpszSrc) return nullptr;
    return std::strcat(lpszDest, lpszSrc);
}

// A "pointer" of 0xFFFF or less is no pointer but one character in its low
// byte, and the converted character comes back in the same form.
LPSTR WINAPI AnsiUpper(LPSTR lpsz) {
    auto value = reinterpret_cast<uintptr_t>(lpsz);
    // Null falls in this range too, so it is not dereferenced. The high byte is dropped: 0x0161 is
    // treated as 0x61 and gives 0x41.
    if (value <= 0xFFFF) return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(rt::cp1252_upper(value & 0xFF)));
    rt::upper_text(lpsz);
    return lpsz;
}

LPSTR WINAPI AnsiLower(LPSTR lpsz) {
    auto value = reinterpret_cast<uintptr_t>(lpsz);
    if (value <= 0xFFFF) return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(rt::cp1252_lower(value & 0xFF)));
    rt::lower_text(lpsz);
    return lpsz;
}

int CDECL wsprintf(LPSTR lpszOut, LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    std::string text = rt::format_text(lpszFormat, args);
    va_end(args);
    if (!lpszOut) return 0;
    // The text is complete before the buffer is touched, and is copied by length because %c may
    // have put a NUL in it. With the terminator it takes at most FORMAT_LIMIT bytes, which the
    // caller's buffer must hold.
    std::memcpy(lpszOut, text.data(), text.size());
    lpszOut[text.size()] = 0;
    return static_cast<int>(text.size());
}
