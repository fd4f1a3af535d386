// Pens, lines and filled shapes: CreatePen, MoveTo, LineTo, Polygon and
// Rectangle.
//
// Coordinates are logical and go through the context's mapping to pixels
// first; all rasterising happens in device pixels.
//
// A line covers the pixels of its two ends and between them the pixel of
// each column (or row, for a steep line) nearest the exact line; a tie goes
// to the end with the smaller coordinate along the line, whichever end the
// line was drawn from, so a line drawn backwards covers the same pixels. As
// on the platform, LineTo leaves the last pixel undrawn: lines that join end
// to end draw each joint once.
//
// A polygon's interior follows the alternate rule: a pixel (x, y) is inside
// when a ray from it to the left crosses the outline an odd number of times.
// A pixel on a left or top edge belongs to the interior, one on a right or
// bottom edge does not; the outline, drawn after the fill with the pen along
// every edge, covers those.
#include "gdi/draw_target.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

using rt::Gdi;

namespace {

using rt::Point;
using rt::Rect;

// floor and ceiling of n / d for d > 0.
int64_t floor_div(int64_t n, int64_t d) {
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}
int64_t ceil_div(int64_t n, int64_t d) {
    return -floor_div(-n, d);
}

// On and off runs, in pixels, of the styled one-pixel pens.
std::span<const int> dash_pattern(int style) {
    static constexpr std::array<int, 2> DASH{18, 6};
    static constexpr std::array<int, 2> DOT{3, 3};
    static constexpr std::array<int, 4> DASHDOT{9, 6, 3, 6};
    static constexpr std::array<int, 6> DASHDOTDOT{9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH:
            return DASH;
        case PS_DOT:
            return DOT;
        case PS_DASHDOT:
            return DASHDOT;
        case PS_DASHDOTDOT:
            return DASHDOTDOT;
        default:
            return {};
    }
}

// Whether the k-th pixel from a line's start is inked (else it is a gap).
bool inked(std::span<const int> pattern, int64_t k) {
    if (pattern.empty()) return true;
    int64_t period = 0;
    for (int run : pattern) period += run;
    int64_t at = k % period;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (at < pattern[i]) return i % 2 == 0;
        at -= pattern[i];
    }
    return true;
}

// What a context's pen puts on its canvas.
struct Stroke {
    bool visible = true;
    rt::Pixel ink = 0;
    int width = 1;                 // pixels
    std::span<const int> pattern;  // empty for a solid line
    bool fill_gaps = false;        // the gaps of a styled line in the background colour
    rt::Pixel gap = 0;
};

Stroke stroke_of(Gdi& gdi, const rt::DeviceContext& dc, const rt::Mapping& mapping) {
    Stroke s;
    const rt::GdiObject* pen = gdi.object(dc.pen);
    if (!pen || pen->kind != rt::GdiObject::Kind::pen) pen = gdi.object(gdi.stock(BLACK_PEN));
    s.visible = !pen->hollow && pen->pen_style != PS_NULL;
    s.ink = rt::Gdi::to_pixel(pen->color);
    s.width = mapping.pen_width(pen->pen_width);
    // Only one-pixel lines are styled; wider ones are solid.
    if (s.width == 1) s.pattern = dash_pattern(pen->pen_style);
    s.fill_gaps = dc.bk_mode == OPAQUE;
    s.gap = rt::Gdi::to_pixel(dc.bk_color);
    return s;
}

// Draws the line from a to b without b; returns the rectangle it touched.
// Only the steps that can reach the clip are walked: a mapped line may run
// far beyond the canvas.
Rect stroke_line(rt::Canvas& canvas, const Rect& clip, const Stroke& s, Point a, Point b) {
    if (!s.visible || a == b) return {};
    // Walk from the end with the smaller coordinate along the major axis.
    const bool x_major = std::abs(int64_t(b.x) - a.x) >= std::abs(int64_t(b.y) - a.y);
    const bool from_a = x_major ? a.x <= b.x : a.y <= b.y;
    const Point first = from_a ? a : b;
    const Point last = from_a ? b : a;
    const int64_t n = x_major ? int64_t(last.x) - first.x : int64_t(last.y) - first.y;
    const int64_t minor = x_major ? int64_t(last.y) - first.y : int64_t(last.x) - first.x;
    const int sign = minor < 0 ? -1 : 1;
    const int lo = -(s.width / 2);
    const int64_t major0 = x_major ? first.x : first.y;
    const int64_t near_lo = (x_major ? clip.left : clip.top) - s.width;
    const int64_t near_hi = (x_major ? clip.right : clip.bottom) + s.width;
    for (int64_t i = std::max<int64_t>(0, near_lo - major0); i <= std::min(n, near_hi - major0); ++i) {
        // The offset across the line, i * |minor| / n, with halves rounded down.
        const int64_t off = ceil_div(2 * i * std::abs(minor) - n, 2 * n);
        const Point p = x_major ? Point{int(first.x + i), int(first.y + sign * off)}
                                : Point{int(first.x + sign * off), int(first.y + i)};
        if (p == b) continue;  // the last pixel is never drawn
        const bool on = inked(s.pattern, from_a ? i : n - i);
        if (on || s.fill_gaps)
            canvas.fill({p.x + lo, p.y + lo, p.x + lo + s.width, p.y + lo + s.width}, on ? s.ink : s.gap, clip);
    }
    return {std::min(a.x, b.x) + lo, std::min(a.y, b.y) + lo, std::max(a.x, b.x) + lo + s.width,
            std::max(a.y, b.y) + lo + s.width};
}

// Fills the interior of a closed outline (canvas coordinates) by the
// alternate rule; returns the rectangle it touched.
Rect fill_polygon(rt::Canvas& canvas, const Rect& clip, rt::Pixel ink, std::span<const Point> pts) {
    int top = pts[0].y, bottom = pts[0].y;
    for (const Point& p : pts) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    Rect touched;
    std::vector<int> crossings;
    for (int y = std::max(top, clip.top); y < std::min(bottom, clip.bottom); ++y) {
        crossings.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            Point p = pts[i], q = pts[(i + 1) % pts.size()];
            if (p.y == q.y) continue;
            if (p.y > q.y) std::swap(p, q);
            if (y < p.y || y >= q.y) continue;
            // The edge's x at row y is p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
            // the first pixel at or right of it.
            const int64_t num = int64_t(p.x) * (q.y - p.y) + int64_t(y - p.y) * (q.x - p.x);
            crossings.push_back(int(ceil_div(num, q.y - p.y)));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const Rect span{crossings[k], y, crossings[k + 1], y + 1};
            canvas.fill(span, ink, clip);
            touched = touched.unite(span);
        }
    }
    return touched;
}

// Fills with the context's brush (unless it is hollow or gone) and outlines
// with its pen the polygon whose logical vertices are given.
BOOL draw_polygon(HDC hdc, std::span<const Point> logical) {
    Gdi& gdi = Gdi::get();
    const rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc) return FALSE;
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return FALSE;
    std::vector<Point> pts;
    pts.reserve(logical.size());
    for (const Point& p : logical) pts.push_back(t->to_canvas(p.x, p.y));
    Rect touched;
    const rt::GdiObject* brush = gdi.object(dc->brush);
    if (pts.size() >= 3 && brush && brush->kind == rt::GdiObject::Kind::brush && !brush->hollow)
        touched = fill_polygon(*t->canvas, t->clip, rt::Gdi::to_pixel(brush->color), pts);
    const Stroke s = stroke_of(gdi, *dc, t->mapping);
    for (size_t i = 0; i < pts.size(); ++i)
        touched = touched.unite(stroke_line(*t->canvas, t->clip, s, pts[i], pts[(i + 1) % pts.size()]));
    if (!touched.empty()) rt::target_changed(gdi, *t, touched);
    return TRUE;
}

}  // namespace

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    auto o = std::make_unique<rt::GdiObject>();
    o->kind = rt::GdiObject::Kind::pen;
    o->pen_style = style;
    o->pen_width = std::max(width, 0);
    o->color = color & 0xFFFFFF;
    o->hollow = style == PS_NULL;
    return HPEN(Gdi::get().add(std::move(o)));
}

DWORD WINAPI MoveTo(HDC hdc, int x, int y) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return 0;
    const Point old = dc->position;
    dc->position = {int16_t(x), int16_t(y)};
    return rt::point_dword(old);
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    Gdi& gdi = Gdi::get();
    rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc) return FALSE;
    const Point from = dc->position;
    dc->position = {int16_t(x), int16_t(y)};
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return FALSE;
    const Stroke s = stroke_of(gdi, *dc, t->mapping);
    const Rect touched = stroke_line(*t->canvas, t->clip, s, t->to_canvas(from.x, from.y), t->to_canvas(x, y));
    if (!touched.empty()) rt::target_changed(gdi, *t, touched);
    return TRUE;
}

BOOL WINAPI Polygon(HDC hdc, const POINT FAR* points, int count) {
    if (!points || count < 2) return FALSE;
    std::vector<Point> logical;
    logical.reserve(size_t(count));
    for (int i = 0; i < count; ++i) logical.push_back({points[i].x, points[i].y});
    return draw_polygon(hdc, logical);
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Gdi& gdi = Gdi::get();
    const rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc) return FALSE;
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return FALSE;
    // The outline runs along the inside of the right and bottom edges; with
    // no pen the filled area is that much smaller.
    const Rect r = t->to_canvas(Rect{left, top, right, bottom});
    if (r.width() < 2 || r.height() < 2) return TRUE;
    const Stroke s = stroke_of(gdi, *dc, t->mapping);
    const Rect inner{r.left, r.top, r.right - 1, r.bottom - 1};
    Rect touched;
    const rt::GdiObject* brush = gdi.object(dc->brush);
    if (brush && brush->kind == rt::GdiObject::Kind::brush && !brush->hollow) {
        const Rect area = s.visible ? r : inner;
        t->canvas->fill(area, rt::Gdi::to_pixel(brush->color), t->clip);
        touched = area;
    }
    const std::array<Point, 4> corners{Point{inner.left, inner.top}, Point{inner.right, inner.top},
                                       Point{inner.right, inner.bottom}, Point{inner.left, inner.bottom}};
    for (size_t i = 0; i < corners.size(); ++i)
        touched = touched.unite(stroke_line(*t->canvas, t->clip, s, corners[i], corners[(i + 1) % corners.size()]));
    if (!touched.empty()) rt::target_changed(gdi, *t, touched);
    return TRUE;
}
