// How many screen pixels a pixel of the runtime's windows takes on a side
// (the interface's scale), read the same way by every display.
//
// The runtime draws its windows, dialogs and fonts at one size, as on a
// screen of 96 dots per inch; on a denser screen a display shows each of
// their pixels as an NxN block, N a whole number from 1 to MAX_UI_SCALE.
// N comes from, in order:
//   - BRIVEL_SCALE, a whole number from 1 to MAX_UI_SCALE, which sets it
//     outright; any other value is said once and left out;
//   - the desktop's font resolution (X's Xft.dpi resource): dpi / 96,
//     rounded down (192 is 2, 191 is 1);
//   - the monitor's density, its pixels over its size in millimetres: from
//     1.75 times 96 dpi on it is 2, from 2.75 times 3, and so on; a size
//     that no monitor has (none, a density outside 48..600 dpi, or the
//     aspect-ratio-only 16x9 and 16x10 cm that some monitors report) says
//     nothing. X has two sizes, and one of them is often made up at 96 dpi
//     whatever the monitor: Xorg's screen (the monitor's own size is
//     RandR's), and a virtual server's RandR monitor (its -dpi gives the
//     screen's); the denser of the two counts;
//   - 1 otherwise.
// A factor found from the desktop (not set outright) is lowered until the
// runtime's screen (the monitor's pixels over N, else the screen's) is at
// least 800x600.
// Nothing of a saver that covers the screen is scaled: a display that
// runs one takes 1 without asking (see Display's users).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

inline constexpr int MAX_UI_SCALE = 4;

// A monitor's (or a screen's) size in pixels and in millimetres (0: not
// known).
struct PhysicalSize {
    int width_px = 0, height_px = 0;
    int width_mm = 0, height_mm = 0;
};

// What the desktop says of the screen's density.
struct DensitySources {
    std::optional<double> font_dpi;  // Xft.dpi
    PhysicalSize monitor;            // the primary monitor (RandR's)
    PhysicalSize screen;             // the whole X screen (the core protocol's)
};

struct UiScale {
    int factor = 1;
    std::string complaint;  // what was wrong with BRIVEL_SCALE's value, to be said; empty when nothing
};

// A length or place in a screen's pixels in the runtime's at `scale`,
// rounded towards minus infinity (every pixel of a block is the one).
inline int unscaled(int v, int scale) {
    return v >= 0 ? v / scale : -((-v + scale - 1) / scale);
}

// BRIVEL_SCALE's value: the factor, or none when it is not one.
std::optional<int> parse_ui_scale(std::string_view text);
// Xft.dpi's value in X's resource text (RESOURCE_MANAGER), when it has a
// positive one.
std::optional<double> xft_dpi(std::string_view resources);
// The factor of a font resolution, and of a monitor's density (none when
// its size in millimetres is one that no monitor has).
int scale_of_font_dpi(double dpi);
std::optional<int> scale_of_monitor(const PhysicalSize& size);
// The factor from BRIVEL_SCALE's value (`setting`, when set) and the
// desktop's density.
UiScale choose_ui_scale(const std::optional<std::string>& setting, const DensitySources& desktop);
// The same with BRIVEL_SCALE read from the environment (its complaint
// said at once); the desktop is asked (`desktop()`, which may open a
// connection of its own) only when BRIVEL_SCALE does not set the factor.
int ui_scale(const std::function<DensitySources()>& desktop);
// BRIVEL_SCALE's factor alone, when it is set to one (its complaint said
// at once otherwise), for a display that takes the density from elsewhere
// or not at all.
std::optional<int> ui_scale_setting();

}  // namespace rt
