/*
 * Finds the canvas behind a device context, asking the window surfaces for a window's and the
 * selected bitmap for any other, and reports drawing on a window back to those surfaces.
 */
#include "gdi/draw_target.h"

namespace rt {

std::optional<DrawTarget> resolve_target(Gdi& gdi, HDC hdc, bool for_write) {
    DeviceContext* dc = gdi.dc(hdc);
    if (!dc) return std::nullopt;
    if (dc->window) {
        WindowSurfaces* surfaces = gdi.window_surfaces();
        return surfaces ? surfaces->window_target(*dc) : std::nullopt;
    }
    GdiObject* bitmap = gdi.object(dc->bitmap);
    Canvas* pixels = bitmap ? (for_write ? gdi.writable_pixels(*bitmap) : gdi.bitmap_pixels(*bitmap)) : nullptr;
    if (!pixels) return std::nullopt;
    DrawTarget t;
    t.mapping = dc->mapping;
    t.canvas = pixels;
    // A bitmap's clip is its whole canvas; a window's comes from window_target().
    t.clip = t.canvas->bounds();
    return t;
}

void target_changed(Gdi& gdi, const DrawTarget& target, const Rect& canvas_rect) {
    if (!target.top_level) return;
    if (WindowSurfaces* surfaces = gdi.window_surfaces())
        surfaces->surface_drawn(target.top_level, canvas_rect.intersect(target.clip));
}

}  // namespace rt
