// GDI's objects and device contexts.
//
// Bitmaps keep their pixels in a shared canvas: a bitmap loaded from the
// module's resources shares the converted pixels with every other load of
// the same resource, and a bitmap is copied only when something draws into
// it while it is shared (copy on write). So loading, drawing and releasing a
// bitmap at every tick costs no conversion. A resource is converted only
// when its pixels are first needed: a program that loads a picture at start
// only to learn its size reads just its header.
#pragma once

#include <windows.h>

#include "gdi/canvas.h"
#include "gdi/mapping.h"
#include "kernel/handle_table.h"
#include "kernel/installed.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace rt {

class Font;
class FontEngine;

struct GdiObject {
    enum class Kind : uint8_t { bitmap, brush, pen, font };
    Kind kind = Kind::brush;
    bool stock = false;
    // Bitmaps. A bitmap loaded from a resource has no pixels until they
    // are first needed (Gdi::bitmap_pixels()), only the resource's DIB.
    std::shared_ptr<Canvas> pixels;
    std::span<const uint8_t> dib;
    int width = 0;
    int height = 0;
    int selected_count = 0;
    // Brushes and pens. A pen's width is in logical units, 0 for the
    // one-pixel pens (the stock ones among them); a null pen is hollow.
    COLORREF color = 0;
    bool hollow = false;
    int pen_style = PS_SOLID;
    int pen_width = 0;
    // Fonts: the face at its size, shared by every object that asks for it.
    std::shared_ptr<const Font> font;
    LOGFONT logfont{};  // what the font object asks for; `font` is made from it on first use
};

struct DeviceContext {
    HWND window = 0;            // 0 for a memory context
    bool paint = false;         // made by BeginPaint
    bool whole_window = false;  // made by GetWindowDC: the frame included
    HBITMAP bitmap = 0;         // the memory context's selected bitmap
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    COLORREF text_color = 0;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    Rect paint_clip;  // surface coordinates, for a paint context
    Mapping mapping;  // logical to device coordinates
    Point position;   // the current position (MoveTo, LineTo), logical
};

// Where a context draws: a canvas, the offset of the context's device
// origin on it, the context's mapping, and the part of the canvas that may
// be drawn on. Drawing services turn their logical coordinates into canvas
// coordinates here and nowhere else.
struct DrawTarget {
    Canvas* canvas = nullptr;
    Point origin;
    Mapping mapping;
    Rect clip;
    HWND top_level = 0;  // the window whose surface this is, 0 for a bitmap

    Point to_canvas(int x, int y) const {
        const Point d = mapping.to_device(Point{x, y});
        return {d.x + origin.x, d.y + origin.y};
    }
    Rect to_canvas(const Rect& logical) const { return mapping.to_device(logical).offset(origin.x, origin.y); }
    Rect to_canvas(const RECT& logical) const {
        return to_canvas(Rect{logical.left, logical.top, logical.right, logical.bottom});
    }
};

// The number of system colours, COLOR_SCROLLBAR to COLOR_BTNHIGHLIGHT.
inline constexpr int SYS_COLOR_COUNT = COLOR_BTNHIGHLIGHT + 1;

// What GDI asks of the window system, which stands above it: where a
// window's device context draws, and telling the screen what was drawn.
class WindowSurfaces {
public:
    // The canvas (the top-level window's surface), origin and clip of a
    // window's context; nothing when the window or its surface is gone.
    virtual std::optional<DrawTarget> window_target(const DeviceContext& dc) = 0;
    // A rectangle of a top-level window's surface was drawn on.
    virtual void surface_drawn(HWND top_level, const Rect& surface_rect) = 0;

protected:
    ~WindowSurfaces() = default;
};

class Gdi : public Installed<Gdi> {
public:
    Gdi();
    ~Gdi();

    // The window system, once it is there; window contexts draw on nothing
    // before.
    void set_window_surfaces(WindowSurfaces* surfaces) { m_surfaces = surfaces; }
    WindowSurfaces* window_surfaces() const { return m_surfaces; }

    GdiObject* object(HGDIOBJ h) const { return h ? m_objects.find(h.value) : nullptr; }
    HGDIOBJ add(std::unique_ptr<GdiObject> object);
    bool remove(HGDIOBJ h);
    HGDIOBJ stock(int index) const;
    // The one-pixel bitmap that a new memory context starts with.
    HBITMAP default_bitmap() const { return m_default_bitmap; }
    size_t live_objects() const;  // stock objects not counted

    DeviceContext* dc(HDC h) const { return h ? m_dcs.find(h.value) : nullptr; }
    HDC add_dc(std::unique_ptr<DeviceContext> dc);
    std::unique_ptr<DeviceContext> remove_dc(HDC h);
    size_t live_dcs() const { return m_dcs.size(); }

    HBITMAP make_bitmap(std::shared_ptr<Canvas> pixels);
    // A bitmap of a resource's packed DIB, which lives as long as the
    // module; 0 for one that cannot be decoded.
    HBITMAP load_bitmap(std::span<const uint8_t> dib);
    // A bitmap's pixels, converted from its resource on first use; null for
    // an object that is no bitmap.
    Canvas* bitmap_pixels(GdiObject& bitmap);
    // A bitmap's pixels for drawing into it: unshared first.
    Canvas* writable_pixels(GdiObject& bitmap);
    static Pixel to_pixel(COLORREF c) { return rgb_pixel(GetRValue(c), GetGValue(c), GetBValue(c)); }

    // Fonts and text.
    FontEngine& fonts();  // made on first use
    // The font a font handle stands for, made on first use; the system
    // font's for a handle that is no font (any more).
    std::shared_ptr<const Font> font(HFONT h);

    // The system colours and their brushes, which DeleteObject leaves alone.
    COLORREF sys_color(int index) const;
    HBRUSH sys_color_brush(int index) const;
    // A brush as FillRect and FrameRect take it: a brush handle, or a
    // system colour's index plus one standing for that colour's brush.
    GdiObject* brush(HBRUSH h) const;

private:
    HandleTable<GdiObject> m_objects;
    HandleTable<DeviceContext> m_dcs;
    HBITMAP m_default_bitmap = 0;
    // Converted resource pictures by their DIB, shared by every bitmap
    // loaded from them.
    std::map<const void*, std::shared_ptr<Canvas>> m_resource_cache;
    std::vector<HGDIOBJ> m_stock;  // by stock index; 0 where there is none
    std::array<HBRUSH, SYS_COLOR_COUNT> m_sys_brushes{};
    std::unique_ptr<FontEngine> m_fonts;
    WindowSurfaces* m_surfaces = nullptr;
};

}  // namespace rt
