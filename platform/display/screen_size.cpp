/*
 * Reads a screen size by splitting the text at its first x and requiring each half to be a whole
 * number within the limits.
 */
#include "display/screen_size.h"

#include <charconv>

namespace rt {

std::optional<ScreenSize> parse_screen_size(std::string_view text) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    // from_chars takes a leading minus, which a side may not have.
    const auto side = [](std::string_view part, int& out) {
        if (part.empty() || part[0] == '-') return false;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        // With "640x480x2" the second half is "480x2"; reading stops at its x, short of the end,
        // so it is refused.
        return ec == std::errc{} && end == part.data() + part.size() && out >= 1 && out <= MAX_SCREEN_SIDE;
    };
    ScreenSize size;
    if (!side(text.substr(0, x), size.width) || !side(text.substr(x + 1), size.height)) return std::nullopt;
    return size;
}

}  // namespace rt
