#include "gdi/canvas.h"

#include <cstring>

namespace rt {

Canvas::Canvas(int width, int height, Pixel fill)
    : m_storage(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0), fill),
      m_pixels(m_storage.data()),
      m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_stride(std::max(width, 0)) {}

Canvas Canvas::view(Pixel* pixels, int width, int height, int stride) {
    Canvas c;
    c.m_pixels = pixels;
    c.m_width = width;
    c.m_height = height;
    c.m_stride = stride;
    return c;
}

Canvas Canvas::clone() const {
    Canvas c(m_width, m_height);
    c.copy_from(*this, {0, 0}, {0, 0}, m_width, m_height, bounds());
    return c;
}

void Canvas::fill(const Rect& r, Pixel p, const Rect& clip) {
    Rect a = r.intersect(clip).intersect(bounds());
    if (a.empty()) return;
    for (int y = a.top; y < a.bottom; ++y) std::fill(row(y) + a.left, row(y) + a.right, p);
}

void Canvas::invert(const Rect& r, const Rect& clip) {
    Rect a = r.intersect(clip).intersect(bounds());
    if (a.empty()) return;
    for (int y = a.top; y < a.bottom; ++y)
        for (Pixel* q = row(y) + a.left; q != row(y) + a.right; ++q) *q = ~*q & 0x00FFFFFF;
}

bool Canvas::clip_transfer(const Rect& dst_bounds, const Rect& src_bounds, Point& src_at, Point& dst_at, int& w,
                           int& h, const Rect& clip) {
    Rect d{dst_at.x, dst_at.y, dst_at.x + w, dst_at.y + h};
    // What the source can give, moved into destination coordinates.
    Rect s = src_bounds.offset(dst_at.x - src_at.x, dst_at.y - src_at.y);
    Rect a = d.intersect(clip).intersect(dst_bounds).intersect(s);
    if (a.empty()) return false;
    src_at.x += a.left - dst_at.x;
    src_at.y += a.top - dst_at.y;
    dst_at = {a.left, a.top};
    w = a.width();
    h = a.height();
    return true;
}

void Canvas::copy_from(const Canvas& src, Point src_at, Point dst_at, int w, int h, const Rect& clip) {
    if (!clip_transfer(bounds(), src.bounds(), src_at, dst_at, w, h, clip)) return;
    const size_t bytes = static_cast<size_t>(w) * sizeof(Pixel);
    if (&src == this && src_at.y < dst_at.y) {
        for (int y = h - 1; y >= 0; --y) std::memmove(row(dst_at.y + y) + dst_at.x, src.row(src_at.y + y) + src_at.x, bytes);
    } else {
        for (int y = 0; y < h; ++y) std::memmove(row(dst_at.y + y) + dst_at.x, src.row(src_at.y + y) + src_at.x, bytes);
    }
}

}  // namespace rt
