// A canvas is a rectangle of 32-bit pixels (0x00RRGGBB) with its own
// storage or a view of someone else's. Every drawing primitive of the
// runtime ends here, and clipping happens here and nowhere else: each
// operation takes a clip rectangle and touches no pixel outside it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace rt {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(Point, Point) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // The rectangle at `n` times its place and size.
    Rect times(int n) const { return {left * n, top * n, right * n, bottom * n}; }
    Rect intersect(const Rect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    }
    Rect unite(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

using Pixel = uint32_t;

inline constexpr Pixel rgb_pixel(uint8_t r, uint8_t g, uint8_t b) {
    return (Pixel(r) << 16) | (Pixel(g) << 8) | b;
}

// Storage that comes zeroed from the system and is not written to when it
// is made: a large canvas that starts black takes no memory until it is
// drawn on (a window that will draw straight into the screen never is).
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (void* p = std::calloc(n ? n : 1, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // Made without a value: left as the system gave it, zero.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

class Canvas {
public:
    Canvas() = default;
    // A canvas with storage of its own, filled with `fill`.
    Canvas(int width, int height, Pixel fill = 0);
    // A view of pixels owned elsewhere; `stride` in pixels.
    static Canvas view(Pixel* pixels, int width, int height, int stride);
    // A view of the whole of `whole`, which lives no longer than it; the
    // two know alike whether anything has been drawn on them yet.
    static Canvas view_of(Canvas& whole);
    // Moving keeps the pixels where they are; copying would leave a canvas
    // that points into someone else's storage, so it takes clone().
    Canvas(Canvas&&) noexcept = default;
    Canvas& operator=(Canvas&&) noexcept = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas clone() const;

    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }
    // Asking for a row to write to ends untouched_black().
    Pixel* row(int y) {
        (m_viewed ? m_viewed->m_untouched_black : m_untouched_black) = false;
        return m_pixels + static_cast<std::ptrdiff_t>(y) * m_stride;
    }
    const Pixel* row(int y) const { return m_pixels + static_cast<std::ptrdiff_t>(y) * m_stride; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel p) { row(y)[x] = p; }
    // A canvas of its own made black that nothing has drawn on since: its
    // memory is still as the system gave it. Filling it with black then
    // touches none of it, so a screen that is erased before anything is
    // drawn takes no memory and no time for its black.
    bool untouched_black() const { return m_viewed ? m_viewed->m_untouched_black : m_untouched_black; }
    // This canvas and `other` are the same pixels (one is a view of the
    // other's, or both of a third's).
    bool same_pixels(const Canvas& other) const { return m_pixels == other.m_pixels; }

    void fill(const Rect& r, Pixel p, const Rect& clip);
    void invert(const Rect& r, const Rect& clip);
    // Copy the `size` of `src` at `src_at` to `dst_at` here.
    void copy_from(const Canvas& src, Point src_at, Point dst_at, int w, int h, const Rect& clip);
    // Copies the rectangle `r` of `src` (clipped to it) here at `n` times
    // its place and size, each pixel an n by n block with nothing blended,
    // clipped to this canvas: a picture shown at a whole multiple of its
    // size. Answers the rectangle it covered here (empty for none).
    Rect copy_in_blocks(const Canvas& src, const Rect& r, int n);

    // Paints `p` where a w x h mask (one byte a pixel, `stride` bytes a row,
    // nonzero for ink) has ink, with the mask's top-left at `at`.
    void fill_mask(const uint8_t* mask, int w, int h, int stride, Point at, Pixel p, const Rect& clip);
    // Copies `src` whole to `at`, but for its pixels whose byte in
    // `transparent` (src's width x height, row by row) is nonzero.
    void copy_masked(const Canvas& src, const uint8_t* transparent, Point at, const Rect& clip);
    // Inverts every other pixel of the one-pixel frame just inside `r`: the
    // pixels whose x + y is even. Doing it twice restores the frame.
    void invert_dotted_frame(const Rect& r, const Rect& clip);

    // A raster operation applied pixel by pixel: dst = op(src, dst).
    template <class Op>
    void combine_from(const Canvas& src, Point src_at, Point dst_at, int w, int h, const Rect& clip, Op op);

private:
    // The part of a w x h transfer from src_at to dst_at that lies within
    // `clip`, this canvas and the source; shifts both corners to match.
    static bool clip_transfer(const Rect& dst_bounds, const Rect& src_bounds, Point& src_at, Point& dst_at, int& w,
                              int& h, const Rect& clip);

    std::vector<Pixel, ZeroedAllocator<Pixel>> m_storage;
    Pixel* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    bool m_untouched_black = false;
    Canvas* m_viewed = nullptr;  // the canvas a view_of() shows
};

template <class Op>
void Canvas::combine_from(const Canvas& src, Point src_at, Point dst_at, int w, int h, const Rect& clip, Op op) {
    if (!clip_transfer(bounds(), src.bounds(), src_at, dst_at, w, h, clip)) return;
    for (int y = 0; y < h; ++y) {
        const Pixel* s = src.row(src_at.y + y) + src_at.x;
        Pixel* d = row(dst_at.y + y) + dst_at.x;
        for (int x = 0; x < w; ++x) d[x] = op(s[x], d[x]) & 0x00FFFFFF;
    }
}

}  // namespace rt
