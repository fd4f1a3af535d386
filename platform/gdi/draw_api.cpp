// The drawing primitives the controls and frames are made of: framing and
// inverting rectangles, the dotted focus rectangle, icons, and the system
// colours with their brushes.
#include "gdi/draw_target.h"

using rt::Runtime;

int WINAPI FrameRect(HDC hdc, LPCRECT rc, HBRUSH brush) {
    Runtime& rt = Runtime::get();
    const rt::GdiObject* b = rt.gdi().brush(brush);
    if (!rc || !b) return 0;
    auto t = rt::resolve_target(rt, hdc, true);
    if (!t) return 0;
    const rt::Rect r = t->to_canvas(*rc);
    if (b->hollow || r.empty()) return 1;
    const rt::Pixel p = rt::Gdi::to_pixel(b->color);
    rt::Canvas& c = *t->canvas;
    c.fill({r.left, r.top, r.right, r.top + 1}, p, t->clip);
    c.fill({r.left, r.bottom - 1, r.right, r.bottom}, p, t->clip);
    c.fill({r.left, r.top, r.left + 1, r.bottom}, p, t->clip);
    c.fill({r.right - 1, r.top, r.right, r.bottom}, p, t->clip);
    rt::target_changed(rt, *t, r);
    return 1;
}

void WINAPI InvertRect(HDC hdc, LPCRECT rc) {
    Runtime& rt = Runtime::get();
    if (!rc) return;
    auto t = rt::resolve_target(rt, hdc, true);
    if (!t) return;
    const rt::Rect r = t->to_canvas(*rc);
    t->canvas->invert(r, t->clip);
    rt::target_changed(rt, *t, r);
}

void WINAPI DrawFocusRect(HDC hdc, LPCRECT rc) {
    Runtime& rt = Runtime::get();
    if (!rc) return;
    auto t = rt::resolve_target(rt, hdc, true);
    if (!t) return;
    const rt::Rect r = t->to_canvas(*rc);
    t->canvas->invert_dotted_frame(r, t->clip);
    rt::target_changed(rt, *t, r);
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
    Runtime& rt = Runtime::get();
    const rt::IconImage* image = rt.icons().find(icon);
    if (!image) return FALSE;
    auto t = rt::resolve_target(rt, hdc, true);
    if (!t) return FALSE;
    const rt::Canvas& pixels = image->pixels;
    if (image->mask.size() < size_t(pixels.width()) * size_t(pixels.height())) return FALSE;
    const rt::Point at = t->to_canvas(x, y);
    t->canvas->copy_masked(pixels, image->mask.data(), at, t->clip);
    rt::target_changed(rt, *t, {at.x, at.y, at.x + pixels.width(), at.y + pixels.height()});
    return TRUE;
}

DWORD WINAPI GetSysColor(int index) {
    return Runtime::get().gdi().sys_color(index);
}

HBRUSH WINAPI GetSysColorBrush(int index) {
    return Runtime::get().gdi().sys_color_brush(index);
}
