/*
 * Fills, inverts, copies and masks pixels, and enlarges one canvas into another in whole blocks.
 * Except for the dotted frame, which tests each dot, the drawing methods first cut the request
 * down to what may be touched, return if nothing is left, and then walk the rows unchecked. They
 * write through the non-const row(), which also clears the untouched-black flag; writing past it
 * would let a later black fill be skipped wrongly.
 */
#include "gdi/canvas.h"

#include <algorithm>
#include <cstring>

namespace rt {

// A negative side counts as zero. The storage arrives zeroed, so only a colour other than black is
// written.
Canvas::Canvas(int width, int height, Pixel fill)
    : m_storage(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0)),
      m_pixels(m_storage.data()),
      m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_stride(std::max(width, 0)),
      m_untouched_black(fill == 0) {
    if (fill != 0) std::fill(m_storage.begin(), m_storage.end(), fill);
}

Canvas Canvas::view(Pixel* pixels, int width, int height, int stride) {
    Canvas c;
    c.m_pixels = pixels;
    c.m_width = width;
    c.m_height = height;
    c.m_stride = stride;
    return c;
}

Canvas Canvas::view_of(Canvas& whole) {
    Canvas c = view(whole.m_pixels, whole.m_width, whole.m_height, whole.m_stride);
    // A view of a view refers straight to the first canvas, so the untouched-black flag has one
    // owner however long the chain.
    c.m_viewed = whole.m_viewed ? whole.m_viewed : &whole;
    return c;
}

Canvas Canvas::clone() const {
    Canvas c(m_width, m_height);
    c.copy_from(*this, {0, 0}, {0, 0}, m_width, m_height, bounds());
    return c;
}

namespace {

// Each of the pixels at `src` n times over, `count` pixels written in all
// (the last one's run cut short where `count` ends). The factors a display
// takes are made with a count known to the compiler, which then writes
// whole runs at once.
template <int N>
void widen_by(const Pixel* src, Pixel* dst, int count) {
    // With N = 3 and count = 7, whole is 2: six pixels come from src[0] and src[1], the last from
    // src[2]. When count divides evenly, src[whole] is not read.
    const int whole = count / N;
    for (int i = 0; i < whole; ++i)
        for (int k = 0; k < N; ++k) dst[i * N + k] = src[i];
    for (int k = whole * N; k < count; ++k) dst[k] = src[whole];
}

void widen(const Pixel* src, Pixel* dst, int count, int n) {
    switch (n) {
        case 1:
            std::memcpy(dst, src, sizeof(Pixel) * static_cast<size_t>(count));
            return;
        case 2:
            return widen_by<2>(src, dst, count);
        case 3:
            return widen_by<3>(src, dst, count);
        case 4:
            return widen_by<4>(src, dst, count);
        default:
            for (int k = 0; k < count; ++k) dst[k] = src[k / n];
    }
}

}  // namespace

Rect Canvas::copy_in_blocks(const Canvas& from, const Rect& r, int n) {
    if (n < 1) return {};
    // The part of the source whose blocks fall on the target at least in
    // part; a block cut by the target's edge is copied as far as it goes.
    Rect a = r.intersect(from.bounds());
    // Rounded up: a target 100 wide at n = 3 takes 34 source columns, the last covering 99 to 101
    // and cut to pixel 99 below.
    a = a.intersect({0, 0, (m_width + n - 1) / n, (m_height + n - 1) / n});
    if (a.empty()) return {};
    const Rect covered = a.times(n).intersect(bounds());
    const int width = covered.width();
    for (int y = a.top; y < a.bottom; ++y) {
        const Pixel* src = from.row(y) + a.left;
        const int first = y * n;
        const int last = std::min(first + n, covered.bottom);
        Pixel* dst = row(first) + covered.left;
        // One row of blocks is made once, then copied to the block's
        // other rows.
        widen(src, dst, width, n);
        for (int line = first + 1; line < last; ++line)
            std::memcpy(row(line) + covered.left, dst, sizeof(Pixel) * static_cast<size_t>(width));
    }
    return covered;
}

void Canvas::fill(const Rect& r, Pixel p, const Rect& clip) {
    Rect a = r.intersect(clip).intersect(bounds());
    // The flag must be asked before the loop, since row() clears it.
    if (a.empty() || (p == 0 && untouched_black())) return;
    for (int y = a.top; y < a.bottom; ++y) std::fill(row(y) + a.left, row(y) + a.right, p);
}

void Canvas::invert(const Rect& r, const Rect& clip) {
    Rect a = r.intersect(clip).intersect(bounds());
    if (a.empty()) return;
    for (int y = a.top; y < a.bottom; ++y)
        for (Pixel* q = row(y) + a.left; q != row(y) + a.right; ++q) *q = ~*q & 0x00FFFFFF;
}

bool Canvas::clip_transfer(const Rect& dst_bounds, const Rect& src_bounds, Point& src_at, Point& dst_at, int& w, int& h,
                           const Rect& clip) {
    Rect d{dst_at.x, dst_at.y, dst_at.x + w, dst_at.y + h};
    // What the source can give, moved into destination coordinates.
    Rect s = src_bounds.offset(dst_at.x - src_at.x, dst_at.y - src_at.y);
    // Along x, with w = 60 from source 10 to -5, a source 50 wide, and clip and target 0 to 100: d
    // is -5 to 55, s is -15 to 35, so a is 0 to 35. src_at.x becomes 15 and w 35.
    Rect a = d.intersect(clip).intersect(dst_bounds).intersect(s);
    if (a.empty()) return false;
    // The source corner moves by what was cut off, measured from the old dst_at, so this must come
    // before dst_at is replaced.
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
    // Moving down within one canvas, the lower rows go first, or they would be overwritten before
    // they were read. memmove handles overlap within a row.
    if (&src == this && src_at.y < dst_at.y) {
        for (int y = h - 1; y >= 0; --y)
            std::memmove(row(dst_at.y + y) + dst_at.x, src.row(src_at.y + y) + src_at.x, bytes);
    } else {
        for (int y = 0; y < h; ++y) std::memmove(row(dst_at.y + y) + dst_at.x, src.row(src_at.y + y) + src_at.x, bytes);
    }
}

void Canvas::fill_mask(const uint8_t* mask, int w, int h, int stride, Point at, Pixel p, const Rect& clip) {
    const Rect a = Rect{at.x, at.y, at.x + w, at.y + h}.intersect(clip).intersect(bounds());
    if (a.empty()) return;
    for (int y = a.top; y < a.bottom; ++y) {
        const uint8_t* m = mask + static_cast<std::ptrdiff_t>(y - at.y) * stride;
        Pixel* d = row(y);
        for (int x = a.left; x < a.right; ++x)
            if (m[x - at.x]) d[x] = p;
    }
}

void Canvas::copy_masked(const Canvas& src, const uint8_t* transparent, Point at, const Rect& clip) {
    const Rect a = Rect{at.x, at.y, at.x + src.width(), at.y + src.height()}.intersect(clip).intersect(bounds());
    if (a.empty()) return;
    for (int y = a.top; y < a.bottom; ++y) {
        const int sy = y - at.y;
        // The mask's rows are src.width() bytes apart, even where the source's own stride is
        // wider.
        const uint8_t* m = transparent + static_cast<std::ptrdiff_t>(sy) * src.width();
        const Pixel* s = src.row(sy);
        Pixel* d = row(y);
        for (int x = a.left; x < a.right; ++x)
            if (!m[x - at.x]) d[x] = s[x - at.x];
    }
}

void Canvas::invert_dotted_frame(const Rect& r, const Rect& clip) {
    if (r.empty()) return;
    const Rect a = clip.intersect(bounds());
    // Clipping r itself instead would draw the frame's sides along the clip's edge.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && a.contains({x, y})) row(y)[x] = ~row(y)[x] & 0x00FFFFFF;
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both edges are the same row, and inverting it twice would
        // undo it. The side loop guards the width likewise and leaves out the corners done here.
        if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
    }
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left) dot(r.right - 1, y);
    }
}

}  // namespace rt
