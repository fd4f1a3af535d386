// The composed screen on one SDL window: the canvas that the runtime
// composes into (Display::screen()) and its presenting on the window.
//
// Where the window surface's pixels are the canvas's own (32-bit RGB888,
// no locking), the canvas is a view of the window surface itself, and the
// runtime composes straight into what SDL shows: a present only tells SDL
// which rectangles changed. Otherwise the canvas is the surface's own, and
// a present copies the rectangles onto the window surface.
//
// The canvas belongs to this object. SDL makes the window surface anew
// when the window's size settles (a full-screen window's does after its
// first frame); a canvas that is a view of it is then replaced by a view
// of the new one (size_changed()), black, after the host was told with
// DisplayHost::screen_will_change() and before it is told to compose the
// whole screen again (invalidate_screen()). A canvas of its own outlives
// the window surface and is shown whole again without the runtime
// redrawing. release() (or the end of this object) gives the canvas up
// before the window goes.
//
// At an interface's scale above 1 (display/ui_scale.h) the canvas is
// always its own, and a present copies its rectangles as blocks of that
// many pixels a side.
#pragma once

#include "display/display.h"
#include "kernel/result.h"

#include <SDL.h>

#include <memory>
#include <vector>

namespace rt {

class ScreenSurface {
public:
    // A screen of `width` by `height`, not yet on a window, shown `scale`
    // times as large.
    ScreenSurface(int width, int height, int scale = 1) : m_width(width), m_height(height), m_scale(scale) {}
    ScreenSurface(const ScreenSurface&) = delete;
    ScreenSurface& operator=(const ScreenSurface&) = delete;

    // Makes the canvas for `window`, black, and shows it whole at the next
    // present; fails with SDL's reason.
    Status bind(SDL_Window* window);
    // Gives the canvas up: empty from now on.
    void release();

    Canvas& canvas() { return m_screen; }
    // Shows the rectangles of the canvas; true when a picture reached the
    // screen.
    bool present(std::span<const Rect> dirty);
    // Shows the whole canvas; true when it reached the screen. The window's
    // exposures that SDL has queued or the server has sent before it are
    // dropped: the whole picture mends them (a window that was just mapped
    // would otherwise be shown whole twice, once for its Expose).
    bool present_whole();
    // What the window showed was lost (exposed): it is shown whole at the
    // next present_whole().
    void mark_lost() { m_whole_due = true; }
    bool whole_due() const { return m_whole_due; }
    // The window's size changed: a canvas that is the window surface is
    // viewed anew (see above).
    void size_changed(DisplayHost& host);

private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    // Views the window surface as the canvas, where its pixels are the
    // canvas's own; false where they are not. SDL's surface that changed
    // is viewed anew, black.
    bool view_surface();
    void forget_exposes_so_far();
    // Copies the part `r` of the canvas to the window surface `target` and
    // notes the rectangle it covered there; false when nothing was copied.
    bool copy_to_surface(const Rect& r, SDL_Surface* target, SDL_Rect& covered);
    bool update(std::vector<SDL_Rect>& rects);

    int m_width;
    int m_height;
    int m_scale;
    SDL_Window* m_window = nullptr;
    Canvas m_screen;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> m_source;  // the canvas seen as an SDL surface
    SDL_Surface* m_surface = nullptr;                       // SDL's window surface, when it is the canvas
    Point m_surface_size;
    std::vector<SDL_Rect> m_rects;
    bool m_whole_due = true;
};

}  // namespace rt
