// Showing a picture at a whole multiple of its size: each pixel of the
// source becomes an n by n block of the target, at n times its place, with
// nothing blended (the interface's scale, ui_scale.h).
#pragma once

#include "gdi/canvas.h"

namespace rt {

// Copies the rectangle `r` of `from` (clipped to it) onto `to` as n by n
// blocks, clipped to `to`; answers the rectangle of `to` it covered (empty
// when nothing). With n == 1 it is a plain copy.
Rect copy_in_blocks(const Canvas& from, const Rect& r, Canvas& to, int n);

// The rectangle `r` of the source as it lies on the target.
inline Rect scaled_rect(const Rect& r, int n) {
    return {r.left * n, r.top * n, r.right * n, r.bottom * n};
}

}  // namespace rt
