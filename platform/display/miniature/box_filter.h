// Reducing a picture by area averaging (a box filter): each pixel of the
// target is the mean of the part of the source that it covers, source
// pixels that it covers in part counted by the part they give, each colour
// channel rounded to the nearest. A 640x480 screen on an 80x60 miniature is
// the mean of 8x8 blocks; sides that do not divide give fractional blocks,
// so a thin line that a nearest-neighbour pick would drop or keep whole
// shows as a fainter one, wherever it lies.
#pragma once

#include "gdi/canvas.h"

#include <vector>

namespace rt::preview {

class BoxFilter {
public:
    // From a source_width x source_height picture onto target_width x
    // target_height (each side at least 1).
    BoxFilter(int source_width, int source_height, int target_width, int target_height);

    // The target's pixels that the source's rectangle `changed` bears on.
    Rect target_of(const Rect& changed) const;
    // Writes those pixels of `target` from `source` (both of the filter's
    // sizes); returns them.
    Rect scale(const Canvas& source, const Rect& changed, Canvas& target) const;

private:
    // The source pixels one target pixel covers along an axis: from
    // `first`, each with its share (the shares of a pixel add up to the
    // source's side).
    struct Taps {
        int first = 0;
        std::vector<uint32_t> weights;
    };
    static std::vector<Taps> taps_of(int source_side, int target_side);

    int m_source_width, m_source_height;
    std::vector<Taps> m_columns;
    std::vector<Taps> m_rows;
};

}  // namespace rt::preview
