#include "display/wayland/surface_picture.h"

#include <algorithm>

namespace rt::wl {
namespace {

// Beyond this many areas a list of them is kept as the one that bounds them.
constexpr size_t MAX_AREAS = 16;

long area_of(const Rect& r) {
    return static_cast<long>(r.width()) * r.height();
}

// Adds `r` to a list of areas to copy. One that overlaps an area already
// there so much that their bounds are no larger than both apart joins it:
// a picture moved a pixel is copied once, not twice over.
void add_area(std::vector<Rect>& areas, const Rect& r) {
    if (r.empty()) return;
    for (Rect& a : areas) {
        const Rect both = a.unite(r);
        if (area_of(both) <= area_of(a) + area_of(r)) {
            a = both;
            return;
        }
    }
    if (areas.size() >= MAX_AREAS) {
        Rect all = r;
        for (const Rect& a : areas) all = all.unite(a);
        areas.assign(1, all);
        return;
    }
    areas.push_back(r);
}

// Copies `r` of `source` into a buffer that is still all black, row by row
// and only from the first pixel that is not black to the last: memory of
// the buffer that stays black is never touched, so it costs neither the
// time to fault it in nor resident memory (a mostly black screen, the
// title of a saver, goes out at once).
void copy_onto_black(Canvas& target, const Canvas& source, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        const Pixel* from = source.row(y);
        int left = r.left;
        int right = r.right;
        while (left < right && from[left] == 0) ++left;
        while (right > left && from[right - 1] == 0) --right;
        if (left < right) std::copy(from + left, from + right, target.row(y) + left);
    }
}

}  // namespace

void SurfacePicture::set_scale(int scale) {
    if (scale < 1 || (scale == m_scale && scale == m_buffer_scale)) return;
    m_scale = scale;
    m_buffer_scale = scale;
    remake();
}

void SurfacePicture::set_buffer_scale(int scale) {
    if (scale < 1 || (m_scale == 1 && scale == m_buffer_scale)) return;
    m_scale = 1;
    m_buffer_scale = scale;
    remake();
}

void SurfacePicture::remake() {
    m_scale_due = true;
    const int width = m_width, height = m_height;
    m_width = m_height = -1;
    resize(width, height);
}

void SurfacePicture::resize(int width, int height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    for (Slot& slot : m_slots) {
        slot.buffer.reset();
        slot.stale.clear();
    }
    m_damage.clear();
    mark_all();
}

void SurfacePicture::mark_all() {
    note(Rect{0, 0, m_width, m_height});
}

void SurfacePicture::note(const Rect& r) {
    const Rect inside = r.intersect(Rect{0, 0, m_width, m_height});
    if (inside.empty()) return;
    for (Slot& slot : m_slots) add_area(slot.stale, inside);
    add_area(m_damage, inside);
    m_due = true;
}

Result<bool> SurfacePicture::show(const Canvas* source, std::span<const Rect> dirty) {
    for (const Rect& r : dirty) note(r);
    if (!m_due || m_width < 1 || m_height < 1) return false;
    if (!source && m_viewporter) return show_black_pixel();
    Slot* slot = nullptr;
    for (Slot& s : m_slots)
        if (!s.buffer || !s.buffer->busy()) {
            slot = &s;
            break;
        }
    if (!slot) return false;
    bool black = false;  // the buffer holds nothing but black
    if (!slot->buffer) {
        Result<std::unique_ptr<ShmBuffer>> made = ShmBuffer::create(m_shm, m_width * m_scale, m_height * m_scale);
        if (!made) return fail(made.why());
        slot->buffer = std::move(*made);
        black = true;
    }
    Canvas& target = slot->buffer->canvas();
    const Rect all = target.bounds();
    for (const Rect& r : slot->stale) {
        if (source) {
            const Rect from = r.intersect(source->bounds());
            if (from.empty()) continue;
            // What lies beyond the source stays black.
            if (m_scale > 1) {
                target.copy_in_blocks(*source, from, m_scale);
            } else if (black) {
                if (!source->untouched_black()) copy_onto_black(target, *source, from);
            } else {
                target.copy_from(*source, {from.left, from.top}, {from.left, from.top}, from.width(), from.height(),
                                 all);
            }
        } else if (!black) {
            target.fill(r.times(m_scale), 0, all);
        }
    }
    slot->stale.clear();
    if (m_scale_due) wl_surface_set_buffer_scale(m_surface, m_buffer_scale);
    m_scale_due = false;
    wl_surface_attach(m_surface, slot->buffer->wl(), 0, 0);
    for (const Rect& r : m_damage) {
        const Rect b = r.times(m_scale);
        wl_surface_damage_buffer(m_surface, b.left, b.top, b.width(), b.height());
    }
    m_damage.clear();
    wl_surface_commit(m_surface);
    slot->buffer->hand_over();
    m_due = false;
    return true;
}

Result<bool> SurfacePicture::show_black_pixel() {
    if (!m_pixel) {
        Result<std::unique_ptr<ShmBuffer>> made = ShmBuffer::create(m_shm, 1, 1);
        if (!made) return fail(made.why());
        m_pixel = std::move(*made);
        m_viewport.reset(wp_viewporter_get_viewport(m_viewporter, m_surface));
    }
    // The pixel is never drawn into: it may be committed again while the
    // compositor holds it.
    wp_viewport_set_destination(m_viewport.get(), m_width * m_scale / m_buffer_scale,
                                m_height * m_scale / m_buffer_scale);
    wl_surface_attach(m_surface, m_pixel->wl(), 0, 0);
    wl_surface_damage_buffer(m_surface, 0, 0, 1, 1);
    wl_surface_commit(m_surface);
    m_pixel->hand_over();
    for (Slot& slot : m_slots) slot.stale.clear();
    m_damage.clear();
    m_due = false;
    return true;
}

void SurfacePicture::abandon() {
    for (Slot& slot : m_slots)
        if (slot.buffer) slot.buffer->abandon();
    if (m_pixel) m_pixel->abandon();
    wl::abandon(m_viewport);
}

}  // namespace rt::wl
