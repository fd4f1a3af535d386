// rt::Result in its two shapes: with the plain Failure (a reason and
// nothing more), and with a failure type of the caller's own that carries
// more than the reason; each with a value and with none (void).
#include "kernel/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

static_assert(std::is_same_v<rt::Result<int>, rt::Result<int, rt::Failure>>, "Failure is the default failure");
static_assert(std::is_same_v<rt::Status, rt::Result<void, rt::Failure>>);

rt::Result<int> halve(int n) {
    if (n % 2) return rt::fail(std::to_string(n) + " is odd");
    return n / 2;
}

rt::Status even(int n) {
    const rt::Result<int> half = halve(n);
    if (!half) return half.failure();
    return {};
}

TEST(Result, AValueOrTheReasonWhyNot) {
    const rt::Result<int> four = halve(8);
    ASSERT_TRUE(four.ok());
    EXPECT_TRUE(static_cast<bool>(four));
    EXPECT_EQ(*four, 4);
    EXPECT_EQ(four.value_or(-1), 4);

    const rt::Result<int> odd = halve(7);
    ASSERT_FALSE(odd.ok());
    EXPECT_FALSE(static_cast<bool>(odd));
    EXPECT_EQ(odd.why(), "7 is odd");
    EXPECT_EQ(odd.value_or(-1), -1);

    EXPECT_TRUE(even(2).ok());
    const rt::Status passed_on = even(3);
    ASSERT_FALSE(passed_on.ok());
    EXPECT_EQ(passed_on.why(), "3 is odd") << "the reason passes from one result to another unchanged";

    rt::Result<std::string> text = std::string("abc");
    text->append("d");
    EXPECT_EQ(*text, "abcd") << "the value is reached, and changed, in place";
}

// A failure that says which kind it is, as a caller that answers each kind
// differently needs; a value that can only be moved.
struct Refusal {
    std::string why;
    bool retry = false;
};

rt::Result<std::unique_ptr<int>, Refusal> open(int n) {
    if (n < 0) return Refusal{"negative", false};
    if (n == 0) return Refusal{"not yet", true};
    return std::make_unique<int>(n);
}

rt::Result<void, Refusal> check(int n) {
    const rt::Result<std::unique_ptr<int>, Refusal> opened = open(n);
    if (!opened) return opened.failure();
    return {};
}

TEST(Result, AFailureOfTheCallersOwnKeepsAllItSays) {
    const rt::Result<std::unique_ptr<int>, Refusal> opened = open(5);
    ASSERT_TRUE(opened.ok());
    ASSERT_NE(*opened, nullptr);
    EXPECT_EQ(**opened, 5);

    const struct {
        int n;
        const char* why;
        bool retry;
    } refused[] = {{-1, "negative", false}, {0, "not yet", true}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.n);
        const rt::Result<std::unique_ptr<int>, Refusal> r = open(c.n);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.why(), c.why);
        EXPECT_EQ(r.failure().retry, c.retry);

        const rt::Result<void, Refusal> checked = check(c.n);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.why(), c.why);
        EXPECT_EQ(checked.failure().retry, c.retry);
    }
    EXPECT_TRUE(check(1).ok());
}

}  // namespace
