#include "gdi/draw_target.h"

namespace rt {

std::optional<DrawTarget> resolve_target(Runtime& rt, HDC hdc, bool for_write) {
    DeviceContext* dc = rt.gdi().dc(hdc);
    if (!dc) return std::nullopt;
    DrawTarget t;
    t.mapping = dc->mapping;
    if (dc->window) {
        Window* w = rt.windows().find(dc->window);
        if (!w) return std::nullopt;
        Window* top = rt.windows().top_level(*w);
        if (!top->surface) return std::nullopt;
        t.canvas = top->surface.get();
        if (dc->whole_window) {
            // The window's own rectangle, frame included, within what its parent shows.
            const Rect r = rt.windows().window_rect(*w).offset(-top->rect.left, -top->rect.top);
            t.origin = {r.left, r.top};
            t.clip = r;
            if (const Window* parent = w->is_child() ? rt.windows().find(w->parent) : nullptr)
                t.clip = t.clip.intersect(rt.windows().surface_clip(*parent));
        } else {
            t.origin = rt.windows().surface_origin(*w);
            t.clip = rt.windows().surface_clip(*w);
        }
        if (dc->paint) t.clip = t.clip.intersect(dc->paint_clip);
        t.top_level = top->hwnd;
        return t;
    }
    GdiObject* bitmap = rt.gdi().object(dc->bitmap);
    if (!bitmap || !bitmap->pixels) return std::nullopt;
    t.canvas = for_write ? rt.gdi().writable_pixels(*bitmap) : bitmap->pixels.get();
    t.clip = t.canvas->bounds();
    return t;
}

void target_changed(Runtime& rt, const DrawTarget& target, const Rect& canvas_rect) {
    if (!target.top_level) return;
    const Window* top = rt.windows().find(target.top_level);
    if (top) rt.surface_changed(*top, canvas_rect.intersect(target.clip));
}

}  // namespace rt
