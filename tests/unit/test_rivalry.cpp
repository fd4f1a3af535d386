// The count that tells a fight over the top of the screen from a window
// that comes over a cover now and then (x11/rivalry.h).
#include "x11/rivalry.h"

#include <gtest/gtest.h>

namespace {

using rt::x11::Rivalry;
using namespace std::chrono_literals;

// Raises at `t0 + each of at` (ms): how many were allowed before the first
// refused one (all of them when none was).
size_t allowed(Rivalry& r, std::initializer_list<int> at, Rivalry::Clock::time_point t0 = {}) {
    size_t n = 0;
    for (const int ms : at) {
        if (!r.raise_over(0x400003, t0 + std::chrono::milliseconds(ms))) return n;
        ++n;
    }
    return n;
}

TEST(Rivalry, AFightIsToldFromWindowsThatComeNowAndThen) {
    struct Case {
        const char* what;
        std::initializer_list<int> at;
        size_t allowed;
    };
    static_assert(Rivalry::RAISES == 6 && Rivalry::SPAN == std::chrono::seconds(2));
    const Case cases[] = {
        {"a fight: the seventh raise within the span is refused", {0, 1, 2, 3, 4, 5, 6, 7}, 6},
        {"six spread over just under the span, then one more", {0, 300, 600, 900, 1200, 1999, 1999}, 6},
        {"the seventh at the span of the first, the eighth within that of the second", {0, 1, 2, 3, 4, 5, 2000, 2000}, 7},
        {"one a second, for long", {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rivalry r;
        EXPECT_EQ(allowed(r, c.at), c.allowed);
        EXPECT_EQ(r.yielding(), c.allowed < c.at.size());
        if (r.yielding()) {
            EXPECT_EQ(r.rival(), 0x400003u);
        }
    }
}

TEST(Rivalry, TheCountStartsOverWhenTheRivalGoes) {
    Rivalry r;
    ASSERT_EQ(allowed(r, {0, 1, 2, 3, 4, 5, 6}), 6u);
    r.end();
    EXPECT_FALSE(r.yielding());
    // At once after, a handful more are raised over before it gives way.
    EXPECT_EQ(allowed(r, {7, 8, 9, 10, 11, 12, 13}), 6u);
}

}  // namespace
