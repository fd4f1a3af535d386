// The GDI API: objects, memory contexts and the raster operations.
#include "gdi/dib.h"
#include "gdi/draw_target.h"
#include "kernel/module.h"

#include <cstring>

using rt::Gdi;

namespace {

// The three operands of a raster operation: source, destination, pattern.
rt::Pixel apply_rop(DWORD rop, rt::Pixel s, rt::Pixel d, rt::Pixel p) {
    switch (rop) {
        case SRCCOPY:
            return s;
        case SRCPAINT:
            return s | d;
        case SRCAND:
            return s & d;
        case SRCINVERT:
            return s ^ d;
        case NOTSRCCOPY:
            return ~s;
        case DSTINVERT:
            return ~d;
        case PATCOPY:
            return p;
        case BLACKNESS:
            return 0;
        case WHITENESS:
            return 0xFFFFFF;
        // The operation's bits 16 to 23 hold the result for each of the eight operand
        // combinations.
        default: {
            // Any other ternary operation, bit by bit from its truth table.
            const uint8_t table = uint8_t((rop >> 16) & 0xFF);
            rt::Pixel out = 0;
            for (int bit = 0; bit < 24; ++bit) {
                // The pattern bit weighs 4, the source bit 2 and the destination bit 1. With table
                // 0xC0, only indexes 6 and 7 give a 1, so the result is pattern AND source.
                const int index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
                out |= rt::Pixel((table >> index) & 1) << bit;
            }
            return out;
        }
    }
}

// Compares the half of the truth table where the source bit is 1 (indexes 2, 3, 6, 7, shifted down
// by 2) with the half where it is 0 (indexes 0, 1, 4, 5, mask 0x33); if they are equal, the source
// cannot affect the result. PATCOPY has table 0xF0 and gives 0x30 both times, so false; SRCCOPY
// has 0xCC and gives 0x33 against 0, so true.
bool rop_uses_source(DWORD rop) {
    const uint8_t t = uint8_t((rop >> 16) & 0xFF);
    return ((t >> 2) & 0x33) != (t & 0x33);
}

rt::Pixel brush_pixel(Gdi& gdi, HDC hdc) {
    const rt::DeviceContext* dc = gdi.dc(hdc);
    const rt::GdiObject* b = dc ? gdi.object(dc->brush) : nullptr;
    // A context whose brush can no longer be found paints in white.
    return b ? rt::Gdi::to_pixel(b->color) : 0xFFFFFF;
}

}  // namespace

HGDIOBJ WINAPI GetStockObject(int index) {
    return Gdi::get().stock(index);
}

// Returns the handle that h replaces, so that the caller can put it back later, or 0 on failure.
// Only bitmaps keep a count of the contexts holding them.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    Gdi& gdi = Gdi::get();
    rt::DeviceContext* dc = gdi.dc(hdc);
    rt::GdiObject* o = gdi.object(h);
    if (!dc || !o) return 0;
    switch (o->kind) {
        case rt::GdiObject::Kind::bitmap: {
            if (dc->window) return 0;  // only a memory context holds a bitmap
            const HBITMAP old = dc->bitmap;
            // The old bitmap gives up its count before the new one gains it, so selecting the same
            // bitmap again leaves the count unchanged.
            if (rt::GdiObject* prev = gdi.object(old)) --prev->selected_count;
            dc->bitmap = HBITMAP(h);
            ++o->selected_count;
            return old;
        }
        case rt::GdiObject::Kind::brush: {
            const HBRUSH old = dc->brush;
            dc->brush = HBRUSH(h);
            return old;
        }
        case rt::GdiObject::Kind::pen: {
            const HPEN old = dc->pen;
            dc->pen = HPEN(h);
            return old;
        }
        case rt::GdiObject::Kind::font: {
            const HFONT old = dc->font;
            dc->font = HFONT(h);
            return old;
        }
    }
    return 0;
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
    return Gdi::get().remove(h) ? TRUE : FALSE;
}

// Copies at most size bytes and returns that number; a null out still gets the number but no data.
// Brushes and pens give 0.
int WINAPI GetObject(HGDIOBJ h, int size, void FAR* out) {
    Gdi& gdi = Gdi::get();
    const rt::GdiObject* o = gdi.object(h);
    if (!o || size <= 0) return 0;
    if (o->kind == rt::GdiObject::Kind::bitmap) {
        BITMAP bm{};
        bm.bmWidth = int16_t(o->width);
        bm.bmHeight = int16_t(o->height);
        bm.bmWidthBytes = int16_t(o->width * 4);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
        const size_t n = std::min(size_t(size), sizeof bm);
        if (out) std::memcpy(out, &bm, n);
        return int(n);
    }
    if (o->kind == rt::GdiObject::Kind::font) {
        const size_t n = std::min(size_t(size), sizeof o->logfont);
        if (out) std::memcpy(out, &o->logfont, n);
        return int(n);
    }
    return 0;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    Gdi& gdi = Gdi::get();
    // The given context is only checked, and may be null; none of its state is carried over to the
    // new one.
    if (hdc && !gdi.dc(hdc)) return 0;
    auto dc = std::make_unique<rt::DeviceContext>();
    dc->bitmap = gdi.default_bitmap();
    dc->brush = HBRUSH(gdi.stock(WHITE_BRUSH));
    dc->pen = HPEN(gdi.stock(BLACK_PEN));
    dc->font = HFONT(gdi.stock(SYSTEM_FONT));
    // The initial bitmap is counted like a selected one, because SelectObject or DeleteDC will
    // later take that count off again.
    if (rt::GdiObject* b = gdi.object(dc->bitmap)) ++b->selected_count;
    return gdi.add_dc(std::move(dc));
}

BOOL WINAPI DeleteDC(HDC hdc) {
    Gdi& gdi = Gdi::get();
    const rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc || dc->window) return FALSE;
    // The count is released before remove_dc, while the context can still be read for its bitmap
    // handle.
    if (rt::GdiObject* b = gdi.object(dc->bitmap)) --b->selected_count;
    gdi.remove_dc(hdc);
    return TRUE;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height) {
    Gdi& gdi = Gdi::get();
    // Both sides are limited to 1 to 8192, so a canvas has at most 67,108,864 pixels.
    if (!gdi.dc(hdc) || width <= 0 || height <= 0 || width > 8192 || height > 8192) return 0;
    return gdi.make_bitmap(std::make_shared<rt::Canvas>(width, height, 0));
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto o = std::make_unique<rt::GdiObject>();
    o->kind = rt::GdiObject::Kind::brush;
    o->color = color & 0xFFFFFF;
    return HBRUSH(Gdi::get().add(std::move(o)));
}

BOOL WINAPI BitBlt(HDC dst_dc, int x, int y, int w, int h, HDC src_dc, int sx, int sy, DWORD rop) {
    Gdi& gdi = Gdi::get();
    auto dst = rt::resolve_target(gdi, dst_dc, true);
    // The target is resolved before the size is judged: an empty blit succeeds on a usable
    // destination and fails on an unusable one.
    if (!dst || w <= 0 || h <= 0) return dst ? TRUE : FALSE;
    // The destination's logical rectangle on the canvas; the source gives
    // as many pixels as that covers (nothing is stretched).
    const rt::Rect area = dst->to_canvas(rt::Rect{x, y, x + w, y + h});
    // Taken before any clipping, so that the source origin stays paired with the rectangle's true
    // corner even when part of it is cut away.
    const rt::Point dp{area.left, area.top};
    if (area.empty()) return TRUE;
    // Without a source operand src_dc is never looked at, which is what lets PatBlt pass 0 for it.
    if (!rop_uses_source(rop)) {
        const rt::Pixel p = brush_pixel(gdi, dst_dc);
        rt::Canvas& c = *dst->canvas;
        // The loop below reads and writes pixels directly, so its range is first cut to both the
        // clip and the canvas. Its mask drops the high byte that an inversion such as DSTINVERT
        // sets.
        const rt::Rect a = area.intersect(dst->clip).intersect(c.bounds());
        for (int yy = a.top; yy < a.bottom; ++yy)
            for (int xx = a.left; xx < a.right; ++xx) c.set(xx, yy, apply_rop(rop, 0, c.at(xx, yy), p) & 0xFFFFFF);
        rt::target_changed(gdi, *dst, area);
        return TRUE;
    }
    auto src = rt::resolve_target(gdi, src_dc, false);
    if (!src) return FALSE;
    // Only the source's origin goes through the source's own mapping. If the destination maps 10
    // units to 20 pixels, 20 source pixels are taken from here.
    const rt::Point sp = src->to_canvas(sx, sy);
    if (rop == SRCCOPY) {
        dst->canvas->copy_from(*src->canvas, sp, dp, area.width(), area.height(), dst->clip);
    } else {
        // The pattern is the destination context's brush, reduced to one colour for the whole
        // blit.
        const rt::Pixel p = brush_pixel(gdi, dst_dc);
        dst->canvas->combine_from(*src->canvas, sp, dp, area.width(), area.height(), dst->clip,
                                  [rop, p](rt::Pixel s, rt::Pixel d) { return apply_rop(rop, s, d, p); });
    }
    rt::target_changed(gdi, *dst, area);
    return TRUE;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    return BitBlt(hdc, x, y, w, h, 0, 0, 0, rop);
}

// Paints with the brush passed in, not the one selected in the context. The mapped rectangle is
// cut to the clip by fill.
int WINAPI FillRect(HDC hdc, LPCRECT rc, HBRUSH brush) {
    Gdi& gdi = Gdi::get();
    const rt::GdiObject* b = gdi.brush(brush);  // a brush, or COLOR_x + 1 for a system colour
    if (!rc || !b) return 0;
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return 0;
    // A hollow brush counts as success but leaves the canvas untouched.
    if (b->hollow) return 1;
    const rt::Rect area = t->to_canvas(*rc);
    t->canvas->fill(area, rt::Gdi::to_pixel(b->color), t->clip);
    rt::target_changed(gdi, *t, area);
    return 1;
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Gdi& gdi = Gdi::get();
    auto t = rt::resolve_target(gdi, hdc, true);
    // All bits set cannot be mistaken for a colour, since a successful call returns only the low
    // 24 bits.
    if (!t) return COLORREF(-1);
    const rt::Point p = t->to_canvas(x, y);
    // A point outside the clip or the canvas is refused before set is reached.
    if (!t->clip.contains(p) || !t->canvas->bounds().contains(p)) return COLORREF(-1);
    t->canvas->set(p.x, p.y, rt::Gdi::to_pixel(color));
    rt::target_changed(gdi, *t, {p.x, p.y, p.x + 1, p.y + 1});
    return color & 0xFFFFFF;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    Gdi& gdi = Gdi::get();
    auto t = rt::resolve_target(gdi, hdc, false);
    if (!t) return COLORREF(-1);
    const rt::Point p = t->to_canvas(x, y);
    if (!t->clip.contains(p) || !t->canvas->bounds().contains(p)) return COLORREF(-1);
    const rt::Pixel px = t->canvas->at(p.x, p.y);
    // The canvas keeps red in the high byte and a COLORREF keeps it in the low one, so pixel
    // 0x112233 comes back as 0x332211.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

HBITMAP WINAPI LoadBitmap(HINSTANCE inst, LPCSTR name) {
    Gdi& gdi = Gdi::get();
    // Only the running module's own resources can be loaded; any other instance gives 0.
    if (inst != rt::Module::get().instance()) return 0;
    const rt::Resource* r = rt::Module::get().find(2, name);
    if (!r) return 0;
    return gdi.load_bitmap(r->data);
}
