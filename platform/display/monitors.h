// BRIVEL_MONITORS's value: the monitors of a desktop, "WxH+X+Y" each,
// separated by commas, the first of them the primary, on which the program
// runs: its corner is the program's 0,0. Each side is a size as
// BRIVEL_SCREEN takes it, each place a decimal number from 0 up, and the
// desktop they make together at most MAX_SCREEN_SIDE on a side.
#pragma once

#include "gdi/canvas.h"

#include <optional>
#include <string_view>
#include <vector>

namespace rt {

inline constexpr size_t MAX_MONITORS = 16;

// The monitors, in desktop coordinates, or none when the text is not such
// a list (or they overlap).
std::optional<std::vector<Rect>> parse_monitors(std::string_view text);

}  // namespace rt
