/*
 * Keeps the registered window classes, the table that owns the windows, and a front-to-back list
 * of the handles that are not children. add() enters a window in the table and, unless it is a
 * child, in that list; remove() takes it out of both and hands ownership back. A child's rect is
 * relative to its parent's client area, so the geometry climbs the parent chain on each call and
 * stores nothing. Hit testing goes the other way, from the front window down into its children.
 */
#include "user/window_manager.h"

#include "kernel/names.h"

#include <algorithm>

namespace rt {

namespace {
constexpr int CAPTION_HEIGHT = 18;
constexpr int DIALOG_FRAME = 4;
}  // namespace

WindowManager::WindowManager() : m_windows(0x0100, 0x7FFF) {}

const WindowClass* WindowManager::register_class(WindowClass cls) {
    // Names are compared without regard to case and across all instances, so a second class of the
    // same name is refused whoever registers it.
    if (cls.name.empty() || !cls.proc || find_class(cls.name)) return nullptr;
    // Each class has its own allocation, so the pointer returned here stays good when the vector
    // grows.
    m_classes.push_back(std::make_unique<WindowClass>(std::move(cls)));
    return m_classes.back().get();
}

bool WindowManager::unregister_class(std::string_view name, HINSTANCE instance) {
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
        if ((*it)->system || (*it)->instance != instance || !equal_ignoring_case((*it)->name, name)) continue;
        // Windows point at their class, so erasing it under one of them, child or top-level, would
        // leave that pointer dangling.
        for (const auto& [value, window] : m_windows)
            if (window->window_class == it->get()) return false;  // still in use
        m_classes.erase(it);
        return true;
    }
    return false;
}

const WindowClass* WindowManager::find_class(std::string_view name) const {
    for (const auto& cls : m_classes)
        if (equal_ignoring_case(cls->name, name)) return cls.get();
    return nullptr;
}

HWND WindowManager::add(std::unique_ptr<Window> window) {
    Window* raw = window.get();
    // A window owned by a topmost window is topmost too, so that it can
    // stand in front of its owner.
    if (const Window* owner = find(raw->owner); owner && (owner->ex_style & WS_EX_TOPMOST))
        raw->ex_style |= WS_EX_TOPMOST;
    uint16_t value = m_windows.add(std::move(window));
    // raw is used again only after a nonzero handle shows that the table took the window.
    if (!value) return 0;
    raw->hwnd = HWND(value);
    if (!raw->is_child()) {
        m_z_order.push_back(raw->hwnd);
        bring_to_top(raw->hwnd);
    }
    return raw->hwnd;
}

std::unique_ptr<Window> WindowManager::remove(HWND hwnd) {
    // The handle must leave the z-order along with its window: bring_to_top() dereferences what it
    // finds for the listed handles without a null check.
    std::erase(m_z_order, hwnd);
    return m_windows.remove(hwnd.value);
}

void WindowManager::bring_to_top(HWND hwnd) {
    Window* w = find(hwnd);
    if (!w || w->is_child()) return;
    std::erase(m_z_order, hwnd);
    // In front of the others of its band (topmost windows stay in front).
    const bool topmost = w->ex_style & WS_EX_TOPMOST;
    // With topmost T and ordinary A, B in the list, raising B gives T, B, A.
    auto pos = m_z_order.begin();
    if (!topmost)
        while (pos != m_z_order.end() && (find(*pos)->ex_style & WS_EX_TOPMOST)) ++pos;
    m_z_order.insert(pos, hwnd);
    // Owned windows stay in front of their owner.
    std::vector<HWND> owned;
    // The handles are gathered first because the recursive calls below reorder m_z_order.
    for (HWND h : m_z_order)
        if (const Window* o = find(h); o && o->owner == hwnd) owned.push_back(h);
    // Raising from the rearmost forward keeps their relative order: for P in front of Q, Q goes up
    // first and P lands before it.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) bring_to_top(*it);
}

Rect WindowManager::frame_insets(DWORD style, DWORD ex_style) {
    Rect in;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together: a caption alone
    // brings a thin border; the modal frame comes with WS_EX_DLGMODALFRAME
    // (what a DS_MODALFRAME dialog gets), a thick frame, or WS_DLGFRAME
    // without WS_BORDER.
    int frame = 0;
    if ((ex_style & WS_EX_DLGMODALFRAME) || (style & WS_THICKFRAME) || (style & WS_CAPTION) == WS_DLGFRAME)
        frame = DIALOG_FRAME;
    else if (style & WS_BORDER)
        frame = 1;
    in.left = in.right = in.top = in.bottom = frame;
    // WS_CAPTION alone gives 1 on the sides and bottom and 1 + 18 = 19 on top; with
    // WS_EX_DLGMODALFRAME these become 4 and 22.
    if ((style & WS_CAPTION) == WS_CAPTION) in.top += CAPTION_HEIGHT;
    return in;
}

Rect WindowManager::window_rect(const Window& w) const {
    if (!w.is_child()) return w.rect;
    const Window* parent = find(w.parent);
    if (!parent) return w.rect;
    // client_rect() calls window_rect() for the parent in turn, so the offsets of all the
    // ancestors add up.
    Rect pc = client_rect(*parent);
    return w.rect.offset(pc.left, pc.top);
}

Rect WindowManager::client_rect(const Window& w) const {
    Rect r = window_rect(w);
    Rect in = frame_insets(w.style, w.ex_style);
    Rect c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    // A window smaller than its frame gets an empty client area, not an inverted one: with top
    // inset 19 and height 10, bottom is raised to top.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

Window* WindowManager::top_level(const Window& w) const {
    const Window* cur = &w;
    while (cur->is_child()) {
        const Window* parent = find(cur->parent);
        // A child whose parent is not found counts as its own top, so the result is not null.
        if (!parent) break;
        cur = parent;
    }
    return const_cast<Window*>(cur);
}

Point WindowManager::surface_origin(const Window& w) const {
    const Window* top = top_level(w);
    Rect c = client_rect(w);
    // For a captioned top-level window with a border of 1, this is (1, 19) wherever it stands on
    // the screen.
    return {c.left - top->rect.left, c.top - top->rect.top};
}

Rect WindowManager::surface_clip(const Window& w) const {
    const Window* top = top_level(w);
    Rect clip = client_rect(w);
    for (const Window* cur = &w; cur->is_child();) {
        const Window* parent = find(cur->parent);
        if (!parent) break;
        clip = clip.intersect(client_rect(*parent));
        cur = parent;
    }
    return clip.offset(-top->rect.left, -top->rect.top);
}

bool WindowManager::really_visible(const Window& w) const {
    for (const Window* cur = &w; cur; cur = cur->is_child() ? find(cur->parent) : nullptr)
        if (!cur->visible()) return false;
    return true;
}

bool WindowManager::is_descendant(HWND ancestor, HWND hwnd) const {
    for (const Window* cur = find(hwnd); cur && cur->is_child(); cur = find(cur->parent))
        if (cur->parent == ancestor) return true;
    return false;
}

HWND WindowManager::window_from_point(Point screen) const {
    for (const Window& top : visible_top_levels()) {
        if (!window_rect(top).contains(screen)) continue;
        // Descend into the children that hold the point, last created on top.
        const Window* cur = &top;
        for (bool descended = true; descended;) {
            descended = false;
            // A point on the frame belongs to this window itself, and a child's part outside the
            // client area cannot be hit.
            if (!client_rect(*cur).contains(screen)) break;
            for (auto it = cur->children.rbegin(); it != cur->children.rend(); ++it) {
                const Window* child = find(*it);
                if (child && child->visible() && window_rect(*child).contains(screen)) {
                    cur = child;
                    descended = true;
                    break;
                }
            }
        }
        return cur->hwnd;
    }
    return 0;
}

}  // namespace rt
