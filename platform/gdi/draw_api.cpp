// The drawing primitives the controls and frames are made of: framing and
// inverting rectangles, the dotted focus rectangle, and the system
// colours with their brushes.
#include "gdi/draw_target.h"

using rt::Gdi;

// Gives 0 when the rectangle is null or the brush or context can't be resolved, but 1 for a hollow
// brush or an empty rectangle, where there is nothing to draw.
int WINAPI FrameRect(HDC hdc, LPCRECT rc, HBRUSH brush) {
    Gdi& gdi = Gdi::get();
    const rt::GdiObject* b = gdi.brush(brush);
    if (!rc || !b) return 0;
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return 0;
    const rt::Rect r = t->to_canvas(*rc);
    if (b->hollow || r.empty()) return 1;
    const rt::Pixel p = rt::Gdi::to_pixel(b->color);
    rt::Canvas& c = *t->canvas;
    // The right and bottom edges are exclusive, so the strips lie just inside: for 0, 0, 10, 5
    // they are rows 0 and 4 and columns 0 and 9. Corners are covered twice with the same pixel
    // value.
    c.fill({r.left, r.top, r.right, r.top + 1}, p, t->clip);
    c.fill({r.left, r.bottom - 1, r.right, r.bottom}, p, t->clip);
    c.fill({r.left, r.top, r.left + 1, r.bottom}, p, t->clip);
    c.fill({r.right - 1, r.top, r.right, r.bottom}, p, t->clip);
    // The rectangle is passed unclipped because target_changed cuts it to the target's clip.
    rt::target_changed(gdi, *t, r);
    return 1;
}

void WINAPI InvertRect(HDC hdc, LPCRECT rc) {
    Gdi& gdi = Gdi::get();
    if (!rc) return;
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return;
    const rt::Rect r = t->to_canvas(*rc);
    t->canvas->invert(r, t->clip);
    rt::target_changed(gdi, *t, r);
}

void WINAPI DrawFocusRect(HDC hdc, LPCRECT rc) {
    Gdi& gdi = Gdi::get();
    if (!rc) return;
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return;
    const rt::Rect r = t->to_canvas(*rc);
    t->canvas->invert_dotted_frame(r, t->clip);
    rt::target_changed(gdi, *t, r);
}

DWORD WINAPI GetSysColor(int index) {
    return Gdi::get().sys_color(index);
}

HBRUSH WINAPI GetSysColorBrush(int index) {
    return Gdi::get().sys_color_brush(index);
}
