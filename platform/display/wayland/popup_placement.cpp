/*
 * Splits a popup's distance from its parent into an on-parent anchor and an offset.
 */
#include "display/wayland/popup_placement.h"

#include <algorithm>

namespace rt::wl {

PopupPlacement popup_placement(const Rect& popup, const Rect& parent) {
    const int dx = popup.left - parent.left;
    const int dy = popup.top - parent.top;
    const int ax = std::clamp(dx, 0, std::max(0, parent.width() - 1));
    // With a parent 200 high and dy 220, ay is 199 and the offset 21.
    const int ay = std::clamp(dy, 0, std::max(0, parent.height() - 1));
    PopupPlacement p;
    p.anchor = Rect{ax, ay, ax + 1, ay + 1};
    p.offset = Point{dx - ax, dy - ay};
    p.width = std::max(1, popup.width());
    p.height = std::max(1, popup.height());
    return p;
}

}  // namespace rt::wl
