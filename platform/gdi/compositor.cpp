/*
 * Collects changed screen rectangles and redraws them in one go. mark() keeps the list free of
 * overlaps and short; compose_and_present() cuts each rectangle to the screen, copies the window
 * surfaces into it, empties the list and hands all the redrawn areas to the display in a single
 * call.
 */
#include "gdi/compositor.h"

#include "display/display.h"
#include "user/window_manager.h"

namespace rt {

void Compositor::mark(const Rect& r) {
    if (r.empty()) return;
    Rect add = r;
    // Merge with what overlaps, so each pixel is composed once.
    for (bool merged = true; merged;) {
        // The search starts over after each merge, because erase invalidates the iterator and the
        // grown rectangle may now reach others it missed before.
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
    // The seventeenth rectangle collapses the list into one bounding box, which may take in
    // unchanged pixels.
    if (m_dirty.size() > MAX_RECTS) {
        Rect all;
        for (const Rect& d : m_dirty) all = all.unite(d);
        m_dirty.assign(1, all);
    }
}

void Compositor::compose_and_present(const WindowManager& windows, Display& display) {
    if (m_dirty.empty()) return;
    Canvas& screen = display.screen();
    std::vector<Rect> presented;
    const auto& z = windows.z_order();
    for (const Rect& d : m_dirty) {
        Rect area = d.intersect(screen.bounds());
        if (area.empty()) continue;
        // Start from the frontmost visible window that covers the whole
        // area: nothing behind it can show.
        size_t first = z.size();
        for (size_t i = 0; i < z.size(); ++i) {
            const Window* w = windows.find(z[i]);
            if (!w || !w->visible() || !w->surface) continue;
            // The intersection equals `area` only if the window covers all of it.
            if (w->rect.intersect(area) == area) {
                first = i;
                break;
            }
        }
        if (first == z.size()) screen.fill(area, m_desktop, area);
        // Runs from back to front, as index 0 is the frontmost: with `first` 2 it visits 2, 1, 0.
        for (size_t i = (first == z.size() ? z.size() : first + 1); i-- > 0;) {
            const Window* w = windows.find(z[i]);
            if (!w || !w->visible() || !w->surface) continue;
            Rect part = w->rect.intersect(area);
            if (part.empty()) continue;
            screen.copy_from(*w->surface, {part.left - w->rect.left, part.top - w->rect.top}, {part.left, part.top},
                             part.width(), part.height(), part);
        }
        presented.push_back(area);
    }
    m_dirty.clear();
    if (!presented.empty()) display.present(presented);
}

}  // namespace rt
