// Copying part of the runtime's pixels onto an SDL surface at the
// interface's scale (display/ui_scale.h): each pixel an n by n block
// (Canvas::copy_in_blocks).
#pragma once

#include "gdi/canvas.h"

#include <SDL.h>

namespace rt {

// Copies the rectangle `r` of `pixels` (clipped to it) onto `target` at n
// times its place and size, clipped to the target, and leaves in `covered`
// what it covered there; false when nothing was copied. `source` is
// `pixels` seen as an SDL surface (RGB888, no blending), for a target of
// another format, which SDL then stretches (nearest pixel, so still in
// blocks); with n == 1 it is SDL's plain copy.
bool blit_in_blocks(const Canvas& pixels, SDL_Surface* source, const Rect& r, SDL_Surface* target, int n,
                    SDL_Rect& covered);

}  // namespace rt
