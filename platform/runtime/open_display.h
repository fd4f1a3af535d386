// The choice of display.
#pragma once

#include "display/display.h"

#include <memory>

namespace rt {

// BRIVEL_DISPLAY picks the display: "sdl" (the default) or "headless";
// BRIVEL_PREVIEW_FD, when set, the miniature display over any of them.
// Returns null, after one line on stderr, when no display can be opened.
std::unique_ptr<Display> open_display();

}  // namespace rt
