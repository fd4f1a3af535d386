// Resolving a device context to the pixels it draws on.
#pragma once

#include "gdi/gdi.h"

namespace rt {

// The canvas, origin, mapping and clip of a context; with `for_write`, a
// shared bitmap is unshared first. Nothing when the context or its window
// is gone.
std::optional<DrawTarget> resolve_target(Gdi& gdi, HDC hdc, bool for_write);
// Tells the screen that a rectangle of a window context's canvas changed.
void target_changed(Gdi& gdi, const DrawTarget& target, const Rect& canvas_rect);

}  // namespace rt
