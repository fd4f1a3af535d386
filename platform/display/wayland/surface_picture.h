// What one wl_surface shows, double-buffered in shared memory: a picture
// copied from a canvas (the composed screen, a window's pixels) or black.
//
// Each of the two buffers remembers the parts of the picture that changed
// since it was last drawn, so that showing the latest picture copies only
// those into whichever buffer the compositor does not hold. When it holds
// both, the picture waits: show_due() draws it once one comes back
// (wl_buffer.release), so the program never draws into a buffer on the
// screen and never waits for the compositor. A buffer is made only when a
// picture finds none free (a surface that never changes, a black output,
// has one), and a new one, black, gets only the source's pixels that are
// not black: what stays black of it is never touched here. Where the
// compositor has wp_viewporter a black picture (an output beside the
// screen's) is one pixel that it scales, never written, so that neither
// side holds a buffer of the output's size for it.
//
// At a buffer scale N above 1 (a top-level window at the interface's
// scale, display/ui_scale.h) the picture keeps its size in surface
// coordinates, and its buffers are N times as large, each pixel of the
// source an N by N block in them (wl_surface.set_buffer_scale): the
// compositor shows them pixel for pixel on an output of that scale. At a
// buffer scale N without blocks (the screen of a saver, drawn at the
// output's own pixels) the picture's pixels are the buffers' one for one,
// and its size on the output is the picture's over N.
#pragma once

#include "display/wayland/shm_buffer.h"
#include "gdi/canvas.h"
#include "kernel/result.h"

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace rt::wl {

class SurfacePicture {
public:
    // With `viewporter` (null where the compositor lacks it), a black
    // picture is one black pixel scaled to the surface's size.
    SurfacePicture(wl_shm* shm, wl_surface* surface, wp_viewporter* viewporter = nullptr)
        : m_shm(shm), m_surface(surface), m_viewporter(viewporter) {}

    // The surface's size in pixels; a new size makes the buffers anew,
    // black, and shows the whole picture at the next show().
    void resize(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The buffers' scale, each pixel of the source an N by N block in
    // them; a new one makes them anew, as a new size does.
    void set_scale(int scale);
    // The buffers' scale with the source's pixels copied one for one (the
    // picture's size is the buffers'; the surface's is that over `scale`);
    // a new one makes them anew.
    void set_buffer_scale(int scale);
    // The scale the surface is told.
    int scale() const { return m_buffer_scale; }

    // Shows `dirty` (picture coordinates) of `source`, the picture's
    // pixels from its top-left corner (null: black), and what changed
    // before; true when a buffer was committed to the surface, false when
    // it waits for one (or has no size yet). Fails only when no shared
    // memory could be had.
    Result<bool> show(const Canvas* source, std::span<const Rect> dirty);
    // Shows what is waiting, once a buffer is free; true when it committed.
    Result<bool> show_due(const Canvas* source) { return m_due ? show(source, {}) : Result<bool>(false); }
    bool due() const { return m_due; }
    // Everything must be shown again (the source's pixels were replaced).
    void mark_all();

    // Forgets the buffers without a request (a lock left in place).
    void abandon();

private:
    struct Slot {
        std::unique_ptr<ShmBuffer> buffer;
        std::vector<Rect> stale;  // picture areas this buffer lacks
    };
    void note(const Rect& r);
    // The buffers made anew at the size, after a change of scale.
    void remake();
    Result<bool> show_black_pixel();

    wl_shm* m_shm;
    wl_surface* m_surface;
    wp_viewporter* m_viewporter;
    // A black picture's pixel and the viewport that scales it.
    std::unique_ptr<ShmBuffer> m_pixel;
    Viewport m_viewport;
    int m_width = 0;
    int m_height = 0;
    int m_scale = 1;         // a source pixel's block on a side
    int m_buffer_scale = 1;  // the surface's buffer scale
    bool m_scale_due = false;  // the surface is still to be told the scale
    std::array<Slot, 2> m_slots;
    std::vector<Rect> m_damage;  // areas changed since the last commit
    bool m_due = false;
};

}  // namespace rt::wl
