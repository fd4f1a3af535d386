// The password scrambler: the guarded step, the two-pass scrambling and the
// upper-casing conversion, checked against cases worked out by hand from the
// algorithm and against the properties that the stored form relies on (same
// length, no zero byte, never a refused code brought in, deterministic).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "scrnsave.h"

namespace {

std::string encrypted(std::string text) {
    Encrypt(text.data());
    return text;
}

std::string converted(std::string text) {
    ConvertString(text.data());
    return text;
}

bool accepted_code(unsigned code) {
    BYTE b = static_cast<BYTE>(code);
    return TwiddleBits(&b, 0) == TRUE;
}

struct StepCase {
    BYTE byte;
    int mask;
    BOOL result;
    BYTE after;
};

TEST(TwiddleBits, SingleStepsKeepOnlyAcceptedCodes) {
    const StepCase cases[] = {
        {'A', 0x03, TRUE, 'B'},     // accepted
        {'A', 0x7C, FALSE, 'A'},    // would give "="
        {'A', 0x61, FALSE, 'A'},    // would give a blank
        {'A', 0xD0, TRUE, 0x91},    // 0x91 is accepted among refused neighbours
        {'A', 0xD2, FALSE, 'A'},    // 0x93 is refused
        {'A', 0xE1, TRUE, 0xA0},    // first of the high accepted range
        {'Z', 0x01, FALSE, 'Z'},    // would give "["
        {'Z', 0x07, FALSE, 'Z'},    // would give "]"
        {'Z', 0x00, TRUE, 'Z'},     // a zero mask stores the byte again
        {'A', 0x141, FALSE, 'A'},   // only the low byte counts: 0x41 gives zero
        {0x80, 0x00, FALSE, 0x80},  // a refused byte stays refused with mask 0
        {0x7E, 0x01, FALSE, 0x7E},  // would give 0x7F
        {0xFF, 0x5F, TRUE, 0xA0},   // high bytes step like any other
    };
    for (const StepCase& c : cases) {
        BYTE b = c.byte;
        BOOL result = TwiddleBits(&b, c.mask);
        EXPECT_EQ(result, c.result) << "byte " << int(c.byte) << " mask " << c.mask;
        EXPECT_EQ(b, c.after) << "byte " << int(c.byte) << " mask " << c.mask;
    }
}

TEST(TwiddleBits, AcceptsExactly189Codes) {
    int accepted = 0;
    for (unsigned code = 0; code < 256; code++) {
        BYTE b = static_cast<BYTE>(code);
        BOOL result = TwiddleBits(&b, 0);
        EXPECT_EQ(b, code) << "a zero mask never changes the byte";
        if (result) accepted++;
    }
    EXPECT_EQ(accepted, 189);

    // The edges of every range, on both sides.
    const unsigned refused[] = {0x00, 0x01, 0x20, 0x3D, 0x5B, 0x5D, 0x7F, 0x80, 0x90, 0x93, 0x9F};
    const unsigned ok[] = {0x21, 0x3C, 0x3E, 0x5A, 0x5C, 0x5E, 0x7E, 0x91, 0x92, 0xA0, 0xFF};
    for (unsigned code : refused) EXPECT_FALSE(accepted_code(code)) << code;
    for (unsigned code : ok) EXPECT_TRUE(accepted_code(code)) << code;
}

TEST(Encrypt, SmallStringsFollowTheStepsWorkedByHand) {
    // With the mixing byte 0x6E:
    // "A": mask 1 gives 0x40, the mixing byte then 0x2E.
    EXPECT_EQ(encrypted("A"), ".");
    // "Z": mask 1 would give "[" and is refused; the mixing byte gives 0x34.
    EXPECT_EQ(encrypted("Z"), "4");
    // "AB", forward: s0 = 0x41^2 = 0x43, ^0x6E = 0x2D; s1 = 0x42^2 = 0x40,
    // ^1 = 0x41, ^s0 = 0x6C. Backward: s1 = 0x6C^2 = 0x6E, ^0x6E would be zero
    // and is refused; s0 = 0x2D^2 = 0x2F, ^0 = 0x2F, ^s1 = 0x41.
    EXPECT_EQ(encrypted("AB"), "An");
    EXPECT_EQ(encrypted(""), "");
}

TEST(Encrypt, KeepsLengthAndNeverMakesZeroOrRefusedBytes) {
    // Every one-byte string, then longer strings of every accepted code in
    // turn, up to the longest password.
    for (unsigned code = 1; code < 256; code++) {
        std::string text(1, static_cast<char>(code));
        std::string out = encrypted(text);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_NE(out[0], '\0');
        if (accepted_code(code)) {
            EXPECT_TRUE(accepted_code(static_cast<BYTE>(out[0]))) << code;
        }
    }

    std::string pool;
    for (unsigned code = 0; code < 256; code++)
        if (accepted_code(code)) pool += static_cast<char>(code);
    for (size_t len = 2; len <= MAXPASSWORD; len++) {
        for (size_t start = 0; start + len <= pool.size(); start += 7) {
            std::string text = pool.substr(start, len);
            char buf[PASSWORDBUF] = {};
            std::memcpy(buf, text.data(), len);
            Encrypt(buf);
            ASSERT_EQ(std::strlen(buf), len) << text;
            for (size_t i = 0; i < len; i++) EXPECT_TRUE(accepted_code(static_cast<BYTE>(buf[i]))) << text;
        }
    }
}

TEST(Encrypt, IsDeterministic) {
    EXPECT_EQ(encrypted("SECRET"), encrypted("SECRET"));
    EXPECT_EQ(encrypted("SECRET"), "yB:9Uy");
    EXPECT_NE(encrypted("PASSWORD1"), encrypted("PASSWORD2"));
}

TEST(ConvertString, IgnoresTheCaseOfLetters) {
    EXPECT_EQ(converted("secret"), converted("SECRET"));
    EXPECT_EQ(converted("SeCrEt"), encrypted("SECRET"));
    // Upper-casing covers the ANSI letters beyond A to Z (a-umlaut, e-acute).
    EXPECT_EQ(converted("\xE4\xE9x"), converted("\xC4\xC9X"));
    EXPECT_EQ(converted(""), "");
    EXPECT_NE(converted("secret"), converted("secreu"));
}

}  // namespace
