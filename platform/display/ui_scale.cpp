/*
 * Turns the text of a setting and the desktop's density figures into one whole factor from 1 to
 * MAX_UI_SCALE. The parsers give nothing for text they cannot use, the scale_of functions turn
 * densities into factors, and choose_ui_scale weighs them without touching the environment.
 * ui_scale_setting reads the environment and says the complaint; ui_scale goes on to the desktop's
 * callback only when that gives no factor.
 */
#include "display/ui_scale.h"

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace rt {
namespace {

constexpr double BASE_DPI = 96.0;
// A monitor's density outside these is a made-up size.
constexpr double LOWEST_DPI = 48.0, HIGHEST_DPI = 600.0;
// The smallest runtime screen a factor found from the desktop leaves.
constexpr int LEAST_WIDTH = 800, LEAST_HEIGHT = 600;

// Only the view shrinks, so the result still points into the caller's text. The '\r' at the back
// is what a CRLF line keeps after the split at '\n'.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Sizes that say only the monitor's shape: 16x9 and 16x10 cm, and their
// tenths.
bool aspect_only(int width_mm, int height_mm) {
    for (const int unit : {1, 10})
        if (width_mm == 16 * unit && (height_mm == 9 * unit || height_mm == 10 * unit)) return true;
    return false;
}

}  // namespace

std::optional<int> parse_ui_scale(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the test of `end` refuses "2x" and
    // "1.5"; an empty text, a leading space and an overflow show in `ec`.
    if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > MAX_UI_SCALE) return std::nullopt;
    return value;
}

std::optional<double> xft_dpi(std::string_view resources) {
    std::optional<double> found;
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        const std::string_view line = resources.substr(0, end);
        // Without a further newline `end` is npos: the line above took all the rest, and the empty
        // text here ends the loop.
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") continue;
        const std::string_view number = trimmed(line.substr(colon + 1));
        double dpi = 0;
        // from_chars also reads "inf" and "nan", which the test below keeps out. An entry that
        // fails it leaves an earlier good value standing.
        const auto [stop, ec] = std::from_chars(number.data(), number.data() + number.size(), dpi);
        // The last entry counts, as in X's resource database.
        if (ec == std::errc{} && stop == number.data() + number.size() && dpi > 0 && std::isfinite(dpi)) found = dpi;
    }
    return found;
}

int scale_of_font_dpi(double dpi) {
    const int factor = static_cast<int>(std::floor(dpi / BASE_DPI));
    // The clamp lifts a 0 (72 dpi) to 1 and holds 480 dpi, which would be 5, at 4.
    return std::clamp(factor, 1, MAX_UI_SCALE);
}

std::optional<int> scale_of_monitor(const PhysicalSize& s) {
    if (s.width_px <= 0 || s.height_px <= 0 || s.width_mm <= 0 || s.height_mm <= 0 ||
        aspect_only(s.width_mm, s.height_mm))
        return std::nullopt;
    // Measured along the diagonals, with 25.4 mm to the inch: 3840x2160 on 344x194 mm is about
    // 4406 pixels over 15.5 inches, some 283 dpi, and 2.95 + 0.25 rounds down to 3.
    const double across = std::hypot(double(s.width_px), double(s.height_px));
    const double dpi = across / (std::hypot(double(s.width_mm), double(s.height_mm)) / 25.4);
    if (dpi < LOWEST_DPI || dpi > HIGHEST_DPI) return std::nullopt;
    // Three quarters of the way to the next whole factor is that factor.
    const int factor = static_cast<int>(std::floor(dpi / BASE_DPI + 0.25));
    return std::clamp(factor, 1, MAX_UI_SCALE);
}

UiScale choose_ui_scale(const std::optional<std::string>& setting, const DensitySources& desktop) {
    UiScale chosen;
    if (setting) {
        if (const std::optional<int> n = parse_ui_scale(*setting)) {
            chosen.factor = *n;
            return chosen;
        }
        chosen.complaint = "BRIVEL_SCALE=" + echo(*setting) + " is not a whole number from 1 to " +
                           std::to_string(MAX_UI_SCALE) + "; it is left out";
    }
    int factor = 1;
    // A font resolution shuts out the monitor's density even when it yields 1.
    if (desktop.font_dpi)
        factor = scale_of_font_dpi(*desktop.font_dpi);
    else
        factor = std::max(scale_of_monitor(desktop.monitor).value_or(1), scale_of_monitor(desktop.screen).value_or(1));
    // A factor of 3 on 1920x1080 leaves 640x360 and 2 leaves 960x540, both too small, so it ends
    // at 1.
    const PhysicalSize& pixels = desktop.monitor.width_px > 0 ? desktop.monitor : desktop.screen;
    if (pixels.width_px > 0 && pixels.height_px > 0)
        while (factor > 1 && (pixels.width_px / factor < LEAST_WIDTH || pixels.height_px / factor < LEAST_HEIGHT))
            --factor;
    chosen.factor = factor;
    return chosen;
}

int ui_scale(const std::function<DensitySources()>& desktop) {
    if (const std::optional<int> set = ui_scale_setting()) return *set;
    // No setting is passed on, because ui_scale_setting has already said any complaint.
    return choose_ui_scale(std::nullopt, desktop()).factor;
}

std::optional<int> ui_scale_setting() {
    const std::optional<std::string> setting = environment::value(environment::SCALE);
    if (!setting) return std::nullopt;
    // Empty sources are enough: a good setting returns before they are read, and with a bad one
    // the factor is dropped.
    const UiScale chosen = choose_ui_scale(setting, DensitySources{});
    if (!chosen.complaint.empty()) {
        say(chosen.complaint);
        return std::nullopt;
    }
    return chosen.factor;
}

}  // namespace rt
