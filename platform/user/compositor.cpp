#include "user/compositor.h"

#include "user/window_manager.h"

#include <algorithm>

namespace rt {

// Keeps the rectangles in m_dirty from overlapping. A merge can make the new rectangle reach
// entries already passed, so the scan starts again after each one: with 0-10 and 20-30 stored,
// adding 5-25 on the same rows grows to 0-25, then to 0-30. A 17th rectangle collapses the list
// into one bounding box.
void Compositor::mark(const Rect& r) {
    if (r.empty()) return;
    Rect add = r;
    // Merge with what overlaps, so each pixel is composed once.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = m_dirty.begin(); it != m_dirty.end(); ++it) {
            if (!it->intersect(add).empty()) {
                add = add.unite(*it);
                m_dirty.erase(it);
                merged = true;
                break;
            }
        }
    }
    m_dirty.push_back(add);
    if (m_dirty.size() > MAX_RECTS) {
        Rect all;
        for (const Rect& d : m_dirty) all = all.unite(d);
        m_dirty.assign(1, all);
    }
}

void Compositor::show_outline(const Rect& r, int width) {
    if (m_outline == r && m_outline_width == width) return;
    mark_outline();
    m_outline = r;
    m_outline_width = std::max(width, 1);
    mark_outline();
}

void Compositor::hide_outline() {
    mark_outline();
    m_outline.reset();
}

void Compositor::mark_outline() {
    if (!m_outline) return;
    const Rect& r = *m_outline;
    const int w = std::min({m_outline_width, r.width(), r.height()});
    mark({r.left, r.top, r.right, r.top + w});
    mark({r.left, r.bottom - w, r.right, r.bottom});
    mark({r.left, r.top, r.left + w, r.bottom});
    mark({r.right - w, r.top, r.right, r.bottom});
}

void Compositor::draw_outline(Canvas& screen, const Rect& area) const {
    if (!m_outline) return;
    // The rings of the band are disjoint, and so are the dirty areas: each
    // pixel is inverted once.
    for (int i = 0; i < m_outline_width; ++i) {
        const Rect ring{m_outline->left + i, m_outline->top + i, m_outline->right - i, m_outline->bottom - i};
        if (ring.empty()) break;
        screen.invert_dotted_frame(ring, area);
    }
}

bool Compositor::collect(const WindowManager& windows, const Rect& screen) {
    // Reuses the entries (and their titles' storage) of the last round, so
    // that an unchanged arrangement costs no allocation.
    size_t n = 0;
    bool covered = false;
    for (const Window& w : windows.visible_top_levels()) {
        if (!w.surface || w.rect.empty()) continue;
        if (n == m_next.size()) m_next.emplace_back();
        // The entry may hold another window's values from an earlier round, so each field the
        // comparison or the display reads has to be set here.
        TopWindow& t = m_next[n++];
        t.id = w.hwnd.value;
        t.owner = w.owner.value;
        t.rect = w.rect;
        t.pixels = w.surface.get();
        t.title.assign(w.text);
        t.topmost = (w.ex_style & WS_EX_TOPMOST) != 0;
        // WS_CAPTION is two bits, so the whole mask is compared: an owned popup with just a border
        // still counts.
        t.popup = (w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION && w.owner;
        // Covering the screen counts only for a topmost window.
        if (t.topmost && w.rect.intersect(screen) == screen) covered = true;
    }
    m_next.resize(n);
    return covered;
}

void Compositor::compose_and_present(const WindowManager& windows, Display& display, HWND active) {
    const Rect screen{0, 0, display.width(), display.height()};
    const bool covered = collect(windows, screen);
    const bool changed = !m_presentation || m_next != m_arranged || covered != m_covered || active.value != m_active;
    // The surfaces of the windows are taken afresh each time.
    m_arranged.swap(m_next);
    if (!changed && m_dirty.empty()) return;
    m_covered = covered;
    m_active = active.value;
    if (changed) {
        unshare_screen(windows, display);
        const Presentation p = display.arrange(m_arranged, m_active, m_covered);
        if (p != m_presentation) {
            // What the other way showed is not there any more.
            m_presentation = p;
            mark(screen);
            for (const TopWindow& t : m_arranged) mark(t.rect);
        }
    }
    // A window that comes to cover the screen draws into it from here on:
    // shared before composing, its pixels are copied into the screen once
    // rather than composed and then copied again.
    // The outline is drawn over the screen, which a window's own pixels
    // must not be then.
    if (m_outline)
        unshare_screen(windows, display);
    else if (m_presentation == Presentation::composed)
        share_screen(windows, display);
    if (!m_dirty.empty()) {
        if (m_presentation == Presentation::composed)
            compose(windows, display);
        else
            present_windows(display);
        m_dirty.clear();
    }
}

void Compositor::share_screen(const WindowManager& windows, Display& display) {
    Canvas& screen = display.screen();
    const Rect whole = screen.bounds();
    if (whole.empty() || screen.width() != display.width() || screen.height() != display.height()) return;
    Window* alone = nullptr;
    for (Window& w : windows.visible_top_levels()) {
        if (alone) return;
        alone = &w;
    }
    if (!alone || !alone->surface || alone->rect != whole) return;
    Canvas& own = *alone->surface;
    if (own.same_pixels(screen) || own.width() != whole.width() || own.height() != whole.height()) return;
    // A window that has drawn nothing yet is black: so is a screen that
    // has shown nothing, and neither is touched.
    if (own.untouched_black())
        screen.fill(whole, 0, whole);
    else
        screen.copy_from(own, {0, 0}, {0, 0}, whole.width(), whole.height(), whole);
    own = Canvas::view_of(screen);
    mark(whole);
}

void Compositor::unshare_screen(const WindowManager& windows, Display& display) {
    const Canvas& screen = display.screen();
    if (screen.bounds().empty()) return;
    for (HWND h : windows.z_order()) {
        Window* w = windows.find(h);
        if (!w || !w->surface || !w->surface->same_pixels(screen)) continue;
        Canvas own(w->surface->width(), w->surface->height(), 0);
        own.copy_from(*w->surface, {0, 0}, {0, 0}, own.width(), own.height(), own.bounds());
        *w->surface = std::move(own);
    }
}

void Compositor::compose(const WindowManager& windows, Display& display) {
    Canvas& screen = display.screen();
    std::vector<Rect> presented;
    const auto shown = windows.visible_top_levels(true);
    for (const Rect& d : m_dirty) {
        Rect area = d.intersect(screen.bounds());
        if (area.empty()) continue;
        // Start from the frontmost window that covers the whole area:
        // nothing behind it can show. Then back to front from there.
        auto from =
            std::find_if(shown.begin(), shown.end(), [&](const Window& w) { return w.rect.intersect(area) == area; });
        if (from == shown.end())
            screen.fill(area, m_desktop, area);
        else
            ++from;
        for (auto it = from; it != shown.begin();) {
            const Window& w = *--it;
            Rect part = w.rect.intersect(area);
            // A window that draws into the screen is there already.
            if (part.empty() || w.surface->same_pixels(screen)) continue;
            screen.copy_from(*w.surface, {part.left - w.rect.left, part.top - w.rect.top}, {part.left, part.top},
                             part.width(), part.height(), part);
        }
        draw_outline(screen, area);
        presented.push_back(area);
    }
    if (!presented.empty()) display.present(presented);
}

// A part is given in the window's own coordinates: a dirty left edge at 120 in a window at 100
// becomes 20. Windows that no dirty rectangle touches are not presented.
void Compositor::present_windows(Display& display) {
    // Each window shows its own pixels wherever it is, on the screen or
    // partly off it; what lies behind is the desktop's business.
    for (const TopWindow& t : m_arranged) {
        m_parts.clear();
        for (const Rect& d : m_dirty) {
            const Rect part = d.intersect(t.rect);
            if (!part.empty()) m_parts.push_back(part.offset(-t.rect.left, -t.rect.top));
        }
        if (!m_parts.empty()) display.present_window(t, m_parts);
    }
}

}  // namespace rt
