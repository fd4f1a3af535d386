// BRIVEL_SCREEN's value, read the same way by every display: "WxH", each
// side a decimal number from 1 to MAX_SCREEN_SIDE and nothing else (no
// blanks, no sign, no third part). The limit keeps a screen canvas within
// 256 MB of pixels; each display says in its own words what it refused.
#pragma once

#include <optional>
#include <string_view>

namespace rt {

inline constexpr int MAX_SCREEN_SIDE = 8192;

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The size the text gives, or none when it is not such a size.
std::optional<ScreenSize> parse_screen_size(std::string_view text);

}  // namespace rt
