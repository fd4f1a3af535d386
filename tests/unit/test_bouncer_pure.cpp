// The bouncer's pieces that need no window: the scrambled information lines
// and their decoding, the display name, and the scaling of the random draw
// that picks the first directions.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "bouncer.h"

namespace {

// Decodes a copy: the lines are decoded in place, and the configure dialog
// decodes the originals once per run.
template <size_t N>
std::string decoded_copy(const char (&stored)[N]) {
    char buf[N];
    std::memcpy(buf, stored, N);
    DecodeData(buf);
    return std::string(buf);
}

TEST(StrData, InformationLinesDecodeToTheirTexts) {
    EXPECT_EQ(decoded_copy(companyNameArray), "Brivel Software");
    EXPECT_EQ(decoded_copy(webArray), "www.brivel-software.example");
}

TEST(StrData, StoredLinesHaveNoZeroBeforeTheTerminatorAndFit) {
    static_assert(sizeof(companyNameArray) == 16);
    static_assert(sizeof(webArray) == 41);
    struct Line {
        const char* stored;
        size_t size;
        std::string text;
    };
    const Line lines[] = {
        {companyNameArray, sizeof(companyNameArray), decoded_copy(companyNameArray)},
        {webArray, sizeof(webArray), decoded_copy(webArray)},
    };
    for (const Line& line : lines) {
        // The first zero of the stored line is its terminator: it sits where
        // the text ends, and it fits the array.
        size_t stored_len = strnlen(line.stored, line.size);
        ASSERT_LT(stored_len, line.size);
        EXPECT_EQ(stored_len, line.text.size());
        // Scrambled: no byte is stored as its text.
        for (size_t i = 0; i < stored_len; i++) EXPECT_NE(line.stored[i], line.text[i]) << line.text;
    }
}

TEST(DecodeData, StopsAtTheTerminator) {
    char buf[4] = {static_cast<char>('a' + DECODE_CONSTANT), '\0', static_cast<char>('b' + DECODE_CONSTANT), '\0'};
    DecodeData(buf);
    EXPECT_EQ(buf[0], 'a');
    EXPECT_EQ(buf[1], '\0');
    EXPECT_EQ(buf[2], static_cast<char>('b' + DECODE_CONSTANT));

    char empty[1] = {'\0'};
    DecodeData(empty);
    EXPECT_EQ(empty[0], '\0');
}

TEST(StrData, DisplayName) {
    static_assert(sizeof(szName) == 40);
    EXPECT_STREQ(szName, "Brivel Saver");
}

// RandomNumber draws rand() and uses its low 15 bits (all of it where the
// library's generator already stops at 32767). A seed whose first draw gives
// the wanted value is searched for, then RandomNumber draws that value.
unsigned seed_for_first_draw(int wanted) {
    for (unsigned seed = 1; seed < (1u << 24); seed++) {
        srand(seed);
        if ((rand() & 0x7FFF) == wanted) return seed;
    }
    return 0;
}

TEST(RandomNumber, ScalesTheDrawOntoOneToHundred) {
    struct Case {
        int r;
        SHORT result;
    };
    // 0 scales to 0, below the low bound, which is then added; the halves of
    // the range split between 49 and 50, and only the top value gives 100.
    const Case cases[] = {{0, 1}, {16383, 49}, {16384, 50}, {32767, 100}};
    for (const Case& c : cases) {
        unsigned seed = seed_for_first_draw(c.r);
        ASSERT_NE(seed, 0u) << "no seed found for " << c.r;
        srand(seed);
        EXPECT_EQ(RandomNumber(1, 100), c.result) << "r = " << c.r;
    }
}

TEST(RandomNumber, StaysWithinTheBounds) {
    srand(12345);
    for (int i = 0; i < 10000; i++) {
        SHORT x = RandomNumber(1, 100);
        ASSERT_GE(x, 1);
        ASSERT_LE(x, 100);
    }
}

}  // namespace
