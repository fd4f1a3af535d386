// The saver's artwork: the Brivel emblem (a bevelled B on a turned metal
// plate inside a polished ring), drawn in the palette's greys.
//
// The three animation frames are three phases of one slow cycle: the gleam
// on the ring travels a third of the way round, and the sheen of the plate
// turns by 60 degrees (half its symmetry), so that frame 2 leads back into
// frame 0. A star glint rides on the gleam; in frames 1 and 2 its ray tips
// catch a few prism-coloured pixels. The title picture is frame 0 with a red
// banner reading BRIVEL down its left side.
#pragma once

#include "artgen/raster.h"

#include <vector>

namespace artgen {

constexpr int FRAME_WIDTH = 369;
constexpr int FRAME_HEIGHT = 361;
constexpr int FRAME_COUNT = 3;
constexpr int MARGIN = 6;  // black border on every side

// The region of the title that the banner may use, as displayed (top-down).
constexpr int BANNER_LEFT = 8, BANNER_RIGHT = 40, BANNER_TOP = 176, BANNER_BOTTOM = 340;

Indexed draw_frame(int frame);
Indexed draw_title(const Indexed& frame0);
// The frames one above the other, frame 0 at the top.
Indexed stack_frames(const std::vector<Indexed>& frames);

struct Icon {
    Indexed picture;
    std::vector<bool> transparent;
};
// The 32 x 32 class icon: the emblem small, its B in red.
Icon draw_icon();

}  // namespace artgen
