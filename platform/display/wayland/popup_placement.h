// Where a popup (a menu, a drop-down list's list) goes relative to the
// window it belongs to, in the terms of an xdg_positioner.
//
// The runtime places a popup in screen coordinates; Wayland places it
// relative to its parent surface, with an anchor rectangle that must lie on
// the parent. The popup's top-left corner is the anchor point (top-left
// anchor, bottom-right gravity) plus the offset, so the anchor is the
// popup's corner brought onto the parent, and the offset what that took: a
// list that hangs below its dialog's bottom edge keeps its place.
#pragma once

#include "gdi/canvas.h"

namespace rt::wl {

struct PopupPlacement {
    Rect anchor;  // 1x1, in the parent's surface coordinates, on the parent
    Point offset;
    int width = 1;  // at least 1 by 1, as a positioner takes
    int height = 1;
};

// `popup` and `parent` in screen coordinates.
PopupPlacement popup_placement(const Rect& popup, const Rect& parent);

}  // namespace rt::wl
