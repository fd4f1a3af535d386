// The choice of display.
#pragma once

#include "display/display.h"

#include <memory>

namespace rt {

// BRIVEL_DISPLAY picks the display: "sdl", "wayland" or "headless";
// unset, the Wayland display where WAYLAND_DISPLAY names a compositor and
// the SDL display otherwise. BRIVEL_PREVIEW_FD, when set, picks the
// miniature display over any of them.
// A program that runs as the display's `saver` draws at the screen's own
// pixels; any other program's windows are shown at the interface's scale
// (display/ui_scale.h).
// Returns null, after one line on stderr, when no display can be opened.
std::unique_ptr<Display> open_display(bool saver = false);

}  // namespace rt
