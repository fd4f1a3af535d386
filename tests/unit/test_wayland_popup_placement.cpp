// Where the Wayland display puts a popup (a menu, a drop-down list's list)
// relative to the window it belongs to: the positioner's anchor must lie on
// the parent, and the anchor plus the offset must bring the popup's corner
// to the place the runtime gave it, wherever that is.
#if __has_include("display/wayland/popup_placement.h")
#include "display/wayland/popup_placement.h"

#include <gtest/gtest.h>

namespace rt::wl {
namespace {

struct PlacementCase {
    const char* what;
    Rect popup;
    Rect parent;
    Rect anchor;
    Point offset;
    int width;
    int height;
};

TEST(WaylandPopupPlacement, BringsThePopupsCornerToItsPlaceWithTheAnchorOnTheParent) {
    const PlacementCase cases[] = {
        {"a system menu under the box", {369, 303, 544, 370}, {365, 282, 659, 485}, {4, 21, 5, 22}, {0, 0}, 175, 67},
        {"a list below the dialog's bottom edge",
         {404, 552, 548, 612},
         {340, 218, 684, 549},
         {64, 330, 65, 331},
         {0, 4},
         144,
         60},
        {"right of and above the owner",
         {700, 100, 760, 140},
         {340, 218, 684, 549},
         {343, 0, 344, 1},
         {17, -118},
         60,
         40},
        {"left of it", {300, 300, 320, 320}, {340, 218, 684, 549}, {0, 82, 1, 83}, {-40, 0}, 20, 20},
        {"an empty popup of an empty owner", {10, 10, 10, 10}, {10, 10, 10, 10}, {0, 0, 1, 1}, {0, 0}, 1, 1},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PopupPlacement p = popup_placement(c.popup, c.parent);
        EXPECT_EQ(p.anchor, c.anchor);
        EXPECT_EQ(p.offset, c.offset);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        // What the compositor computes from it: the popup's corner relative
        // to the parent's.
        EXPECT_EQ(p.anchor.left + p.offset.x, c.popup.left - c.parent.left);
        EXPECT_EQ(p.anchor.top + p.offset.y, c.popup.top - c.parent.top);
    }
}

}  // namespace
}  // namespace rt::wl
#endif
