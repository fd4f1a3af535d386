// Window ids as programs hand them to each other in the environment
// (XSCREENSAVER_WINDOW, BRIVEL_OWNER_WINDOW) and as the display hands its own
// out: hex or decimal in, hex out, and nothing for what names no window.
#include "x11/foreign_window.h"

#include <gtest/gtest.h>

namespace rt::x11 {
namespace {

TEST(WindowIds, AreReadInHexOrDecimalAndWrittenInHex) {
    EXPECT_EQ(parse_window_id("0x1c00007"), 0x1c00007ul);
    EXPECT_EQ(parse_window_id("0X1C00007"), 0x1c00007ul);
    EXPECT_EQ(parse_window_id("29360135"), 29360135ul);
    EXPECT_EQ(window_id_text(0x1c00007), "0x1c00007");
    EXPECT_EQ(parse_window_id(window_id_text(0xfffffffful)), 0xfffffffful);
}

TEST(WindowIds, NameNoWindowForAnythingElse) {
    for (const char* text : {"", "0", "0x0", "12ab", "0x1c00007 ", "window", "0x", "99999999999999999999999"})
        EXPECT_EQ(parse_window_id(text), std::nullopt) << '"' << text << '"';
}

}  // namespace
}  // namespace rt::x11
