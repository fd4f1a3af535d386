// The KERNEL text functions over zero-terminated byte strings in code page
// 1252: comparing (exactly and without regard to case), copying, case
// conversion, and the small formatter behind wsprintf. The Windows API
// names (lstrcmp, lstrcmpi, lstrlen, lstrcpy, lstrcat, AnsiUpper,
// AnsiLower, wsprintf) are thin wrappers around the functions here.
//
// Comparisons order bytes as unsigned values; the case-insensitive one
// compares the upper-cased bytes, so "a" and "A" are equal, and "_" (0x5F)
// sorts after "a" (which reads as 0x41). Both return -1, 0 or 1.
//
// The formatter knows the conversions a 16-bit program uses: %d %i %u %x
// %X %c %s and %%, with the prefix l for 32-bit integers, the flags - and
// 0, a width and a precision. Its arguments are C varargs of 16-bit types,
// which arrive promoted to int, so a conversion without l reads an int and
// keeps its low 16 bits: "%u" of (int16_t)-1 is "65535" and "%d" of 0xFFFF
// is "-1". With l it reads a 32-bit LONG or DWORD. A %s of a null pointer
// gives "(null)"; an unknown conversion character is copied as it stands.
// The output stops at FORMAT_LIMIT - 1 bytes, as the platform's buffer of
// 1024 bytes with its terminator does.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

constexpr std::size_t FORMAT_LIMIT = 1024;

int compare_text(std::string_view a, std::string_view b);
int compare_text_nocase(std::string_view a, std::string_view b);
bool equal_text_nocase(std::string_view a, std::string_view b);

void upper_text(char* text);
void lower_text(char* text);

// The text that wsprintf(buffer, format, ...) stores, without its
// terminator; at most FORMAT_LIMIT - 1 bytes.
std::string format_text(const char* format, va_list args);

}  // namespace rt
