/*
 * Turns the text of a monitor list into rectangles, one entry at a time, and gives up on the whole
 * list at the first bad entry. Each entry is split into a size and a place and checked against the
 * monitors before it, while their union grows to be measured at the end.
 */
#include "display/monitors.h"

#include "display/screen_size.h"

#include <charconv>

namespace rt {
namespace {

// The sign is tested first because from_chars would read "-0" as 0.
bool number(std::string_view part, int& out, int least) {
    if (part.empty() || part[0] == '-' || part[0] == '+') return false;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc{} && end == part.data() + part.size() && out >= least && out <= MAX_SCREEN_SIDE;
}

std::optional<Rect> monitor(std::string_view text) {
    const size_t plus = text.find('+');
    if (plus == std::string_view::npos) return std::nullopt;
    const std::optional<ScreenSize> size = parse_screen_size(text.substr(0, plus));
    const std::string_view place = text.substr(plus + 1);
    const size_t second = place.find('+');
    int x = 0, y = 0;
    if (!size || second == std::string_view::npos || !number(place.substr(0, second), x, 0) ||
        !number(place.substr(second + 1), y, 0))
        return std::nullopt;
    return Rect{x, y, x + size->width, y + size->height};
}

}  // namespace

std::optional<std::vector<Rect>> parse_monitors(std::string_view text) {
    std::vector<Rect> monitors;
    Rect desktop;
    while (true) {
        const size_t comma = text.find(',');
        const std::optional<Rect> m = monitor(text.substr(0, comma));
        // A seventeenth entry is refused here, before it is stored.
        if (!m || monitors.size() == MAX_MONITORS) return std::nullopt;
        for (const Rect& other : monitors)
            if (!other.intersect(*m).empty()) return std::nullopt;
        monitors.push_back(*m);
        desktop = desktop.unite(*m);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    // Needed although each number is in range: 8192x600+100+0 reaches 8292.
    if (desktop.right > MAX_SCREEN_SIDE || desktop.bottom > MAX_SCREEN_SIDE) return std::nullopt;
    return monitors;
}

}  // namespace rt
