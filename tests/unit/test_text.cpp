// The KERNEL text functions: code page 1252 case conversion, the
// comparisons, the string copies, wsprintf with 16-bit arguments, and the
// conversion to UTF-8.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "kernel/codepage.h"

namespace {

// The upper case of a code page 1252 byte, written out case by case.
unsigned char expected_upper(unsigned c) {
    // The pair of an ASCII letter lies 0x20 lower: 'a' is 0x61 and goes to 0x41.
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    // The accented letters keep the same distance. 0xF7, the division sign, is no letter and must
    // not become 0xD7; 0xFF is left out because 0x20 lower is 0xDF, the sharp s.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    // Letters off that pattern: the first three have their pair 0x10 lower, 0xFF has it at 0x9F.
    switch (c) {
        case 0x9A:
            return 0x8A;
        case 0x9C:
            return 0x8C;
        case 0x9E:
            return 0x8E;
        case 0xFF:
            return 0x9F;
        default:
            return static_cast<unsigned char>(c);
    }
}

// Byte c stands at index c - 1. Zero is left out because it would end the string for the functions
// under test.
std::string all_bytes() {
    std::string s;
    for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
    return s;
}

TEST(AnsiUpper, UpperCasesTheWholeCodePageInPlace) {
    std::string text = all_bytes();
    LPSTR result = AnsiUpper(text.data());
    EXPECT_EQ(result, text.data());
    for (int c = 1; c < 256; ++c)
        EXPECT_EQ(static_cast<unsigned char>(text[c - 1]), expected_upper(c)) << "byte 0x" << std::hex << c;
    // Spot checks of the bytes that must not move.
    for (unsigned c : {0xDFu, 0xF7u, 0xB5u, 0xD7u, 0x8Au, 0x41u, 0x7Bu})
        EXPECT_EQ(rt::cp1252_upper(static_cast<unsigned char>(c)), c);
}

TEST(AnsiLower, IsTheInverseOnEveryLetter) {
    std::string text = all_bytes();
    AnsiLower(text.data());
    // Mapping the result back through expected_upper proves the pair: 0xC9 must give 0xE9, whose
    // upper case is 0xC9 again. A byte that neither direction changes has nothing to check here,
    // so the fixed values after the loop pin two letters that must move and two bytes that must
    // not.
    for (int c = 1; c < 256; ++c) {
        unsigned char lower = static_cast<unsigned char>(text[c - 1]);
        unsigned char upper = expected_upper(c);
        if (upper != c) {
            EXPECT_EQ(lower, c) << "a lower-case letter stays: 0x" << std::hex << c;
        } else if (lower != c) {
            EXPECT_EQ(expected_upper(lower), c) << "an upper-case letter goes to its pair: 0x" << std::hex << c;
        }
    }
    EXPECT_EQ(static_cast<unsigned char>(text[0xC0 - 1]), 0xE0);
    EXPECT_EQ(static_cast<unsigned char>(text[0x9F - 1]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(text[0xD7 - 1]), 0xD7);
    EXPECT_EQ(static_cast<unsigned char>(text[0xDF - 1]), 0xDF);
}

// The argument is not an address here: its value is the character itself, and the converted
// character comes back the same way. Nothing may be read through such a pointer.
TEST(AnsiUpper, SingleCharacterInThePointer) {
    auto as_char = [](LPSTR p) { return reinterpret_cast<uintptr_t>(p); };
    auto as_pointer = [](unsigned c) { return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c)); };
    EXPECT_EQ(as_char(AnsiUpper(as_pointer('a'))), uintptr_t('A'));
    EXPECT_EQ(as_char(AnsiUpper(as_pointer(0xFF))), 0x9Fu);
    EXPECT_EQ(as_char(AnsiUpper(as_pointer('1'))), uintptr_t('1'));
    EXPECT_EQ(as_char(AnsiLower(as_pointer(0xC9))), 0xE9u);
}

TEST(Lstrcmpi, ComparesUpperCasedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // A string that is the start of the other sorts first. In the last row the space (0x20) meets
    // 'S' (0x53), hence -1.
    const Case cases[] = {
        {"PWProtected", "pwprotected", 0},
        {"caf\xE9", "CAF\xC9", 0},
        {"\xFF\x9A\x9C\x9E", "\x9F\x8A\x8C\x8E", 0},
        {"", "", 0},
        {"a", "B", -1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"_", "a", 1},      // 0x5F after 'A' (0x41)
        {"\xDF", "SS", 1},  // sharp s has no upper case
        {"\xE9", "z", 1},   // bytes compare unsigned
        {"Screen Saver.X", "ScreenSaver.X", -1},
    };
    for (const Case& c : cases) {
        int r = lstrcmpi(c.a, c.b);
        // Only the sign of the result counts, so any magnitude is reduced to -1, 0 or 1 first.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
}

TEST(Lstrcmp, IsExactAndUnsigned) {
    EXPECT_EQ(lstrcmp("abc", "abc"), 0);
    EXPECT_GT(lstrcmp("a", "A"), 0);
    EXPECT_LT(lstrcmp("A", "a"), 0);
    // As a signed char 0x80 would be negative and sort before 'z' (0x7A).
    EXPECT_GT(lstrcmp("\x80", "z"), 0);
    EXPECT_LT(lstrcmp("ab", "abc"), 0);
}

TEST(Lstr, LengthCopyAndConcatenate) {
    // The old text is longer than the copy, so a missing terminator would leave its tail visible.
    char buffer[32] = "junk-junk-junk";
    EXPECT_EQ(lstrcpy(buffer, "Brivel"), buffer);
    EXPECT_STREQ(buffer, "Brivel");
    EXPECT_EQ(lstrcat(buffer, " Saver"), buffer);
    EXPECT_STREQ(buffer, "Brivel Saver");
    EXPECT_EQ(lstrlen(buffer), 12);
    EXPECT_EQ(lstrlen(""), 0);
    EXPECT_EQ(lstrlen("\xE9\xFF"), 2);
}

// Formats through wsprintf and checks that the returned count leaves out the terminator. The
// buffer is filled with 'X' so that the end of the text can only come from wsprintf's own
// terminator, and it is larger than the longest output expected below.
template <class... Args>
std::string format(const char* f, Args... args) {
    char buffer[2048];
    std::memset(buffer, 'X', sizeof buffer);
    int n = wsprintf(buffer, f, args...);
    std::string out(buffer);
    EXPECT_EQ(n, static_cast<int>(out.size())) << f;
    return out;
}

TEST(Wsprintf, SixteenBitArgumentsKeepTheirLowWord) {
    EXPECT_EQ(format("%u", static_cast<int16_t>(-1)), "65535");
    EXPECT_EQ(format("%u", 1), "1");
    EXPECT_EQ(format("%u", 0), "0");
    EXPECT_EQ(format("%d", 0xFFFF), "-1");
    EXPECT_EQ(format("%d", static_cast<int16_t>(-32768)), "-32768");
    EXPECT_EQ(format("%i", 32767), "32767");
    // 0x12345 keeps 0x2345, which is 9029.
    EXPECT_EQ(format("%u", 0x12345), "9029");  // the high word is not the argument's
    EXPECT_EQ(format("%x", 0xBEEF), "beef");
    EXPECT_EQ(format("%X", static_cast<int16_t>(-1)), "FFFF");
}

TEST(Wsprintf, LongArgumentsAreThirtyTwoBits) {
    // Cut to its low word this would print 31072, so it shows that the l prefix takes the whole
    // value.
    EXPECT_EQ(format("%ld", static_cast<LONG>(-100000)), "-100000");
    EXPECT_EQ(format("%li", static_cast<LONG>(INT32_MIN)), "-2147483648");
    EXPECT_EQ(format("%lu", static_cast<DWORD>(0xFFFFFFFF)), "4294967295");
    EXPECT_EQ(format("%lx", static_cast<DWORD>(0x12345678)), "12345678");
    EXPECT_EQ(format("%lX", static_cast<DWORD>(0xABCDEF01)), "ABCDEF01");
}

TEST(Wsprintf, FlagsWidthAndPrecision) {
    EXPECT_EQ(format("[%5d]", 42), "[   42]");
    EXPECT_EQ(format("[%-5d]", 42), "[42   ]");
    // The sign counts towards the width and comes before the zeros.
    EXPECT_EQ(format("[%05d]", -42), "[-0042]");
    // Left alignment overrides the zero flag.
    EXPECT_EQ(format("[%-05d]", 42), "[42   ]");
    EXPECT_EQ(format("[%.3d]", 7), "[007]");
    // Precision gives 007, the sign makes four characters, and two spaces fill the width of 6.
    EXPECT_EQ(format("[%6.3d]", -7), "[  -007]");
    EXPECT_EQ(format("[%08lX]", static_cast<DWORD>(0xBEEF)), "[0000BEEF]");
    // Width is a minimum and never cuts, unlike the precision of %s below.
    EXPECT_EQ(format("[%2d]", 12345), "[12345]");
    EXPECT_EQ(format("[%c%c]", 'o', 'k'), "[ok]");
    EXPECT_EQ(format("[%3c]", 'x'), "[  x]");
    EXPECT_EQ(format("[%s]", "Brivel"), "[Brivel]");
    EXPECT_EQ(format("[%.3s]", "Brivel"), "[Bri]");
    EXPECT_EQ(format("[%-8s]", "ab"), "[ab      ]");
    EXPECT_EQ(format("[%8s]", "ab"), "[      ab]");
    EXPECT_EQ(format("100%%"), "100%");
    EXPECT_EQ(format("%d%s%u", -1, "/", 2), "-1/2");
}

TEST(Wsprintf, OutputStopsAtTheBufferLimit) {
    std::string long_text(3000, 'a');
    std::string out = format("%s-%s", long_text.c_str(), "tail");
    // With the terminator that makes 1024 bytes. The cut falls inside the first argument, so
    // nothing of "-tail" appears, and format has checked that the count is that of the cut text.
    EXPECT_EQ(out.size(), 1023u);
    EXPECT_EQ(out, std::string(1023, 'a'));
    EXPECT_EQ(format("%2000d", 1).size(), 1023u);
}

TEST(Cp1252ToUtf8, MapsEveryRowOfTheCodePage) {
    EXPECT_EQ(rt::cp1252_to_utf8("Brivel Saver"), "Brivel Saver");
    // 0xE9 is U+00E9, which takes two bytes: 0xC0 | (0xE9 >> 6) is 0xC3 and 0x80 | (0xE9 & 0x3F)
    // is 0xA9.
    EXPECT_EQ(rt::cp1252_to_utf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(rt::cp1252_to_utf8("\x80"), "\xE2\x82\xAC");  // euro sign
    EXPECT_EQ(rt::cp1252_to_utf8("\x91\x92"), "\xE2\x80\x98\xE2\x80\x99");
    EXPECT_EQ(rt::cp1252_to_utf8("\x9F"), "\xC5\xB8");  // Y with diaeresis
    EXPECT_EQ(rt::cp1252_to_utf8("\x81"), "\xC2\x81");  // undefined: kept as C1
    EXPECT_EQ(rt::cp1252_to_utf8("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
    // The length is given explicitly because a plain literal would end at the zero byte, which
    // must be carried through.
    EXPECT_EQ(rt::cp1252_to_utf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
