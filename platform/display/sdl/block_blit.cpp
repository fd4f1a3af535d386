#include "display/sdl/block_blit.h"

namespace rt {

bool blit_in_blocks(const Canvas& pixels, SDL_Surface* source, const Rect& r, SDL_Surface* target, int n,
                    SDL_Rect& covered) {
    const Rect a = r.intersect(pixels.bounds());
    if (a.empty() || !target) return false;
    SDL_Rect from{a.left, a.top, a.width(), a.height()};
    if (n == 1) {
        covered = from;
        // SDL clips the copy to the surface and leaves the clipped
        // rectangle in `covered`.
        return SDL_BlitSurface(source, &from, target, &covered) == 0 && covered.w > 0 && covered.h > 0;
    }
    // The canvas's own format, the window surface's usual one on X11: the
    // blocks are written straight into it, faster than SDL's stretching.
    if (target->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(target)) {
        Canvas view = Canvas::view(static_cast<Pixel*>(target->pixels), target->w, target->h,
                                   target->pitch / static_cast<int>(sizeof(Pixel)));
        const Rect done = view.copy_in_blocks(pixels, a, n);
        covered = SDL_Rect{done.left, done.top, done.width(), done.height()};
        return !done.empty();
    }
    const Rect to = a.times(n);
    covered = SDL_Rect{to.left, to.top, to.width(), to.height()};
    if (SDL_BlitScaled(source, &from, target, &covered) != 0) return false;
    return SDL_IntersectRect(&covered, &target->clip_rect, &covered) == SDL_TRUE;
}

}  // namespace rt
