// The window manager: the class registry, the window table, the z-order of
// the top-level windows, and the geometry that follows from them.
#pragma once

#include "kernel/handle_table.h"
#include "user/window.h"

#include <optional>
#include <ranges>
#include <string_view>

namespace rt {

class WindowManager {
public:
    WindowManager();

    // Classes.
    const WindowClass* register_class(WindowClass cls);
    bool unregister_class(std::string_view name, HINSTANCE instance);
    const WindowClass* find_class(std::string_view name) const;
    size_t class_count() const { return m_classes.size(); }

    // Windows.
    Window* find(HWND hwnd) const { return hwnd ? m_windows.find(hwnd.value) : nullptr; }
    HWND add(std::unique_ptr<Window> window);
    std::unique_ptr<Window> remove(HWND hwnd);
    size_t count() const { return m_windows.size(); }
    const auto& table() const { return m_windows; }

    // Top-level windows, front to back. Topmost windows stay in front of the others.
    const std::vector<HWND>& z_order() const { return m_z_order; }
    void bring_to_top(HWND hwnd);
    // The visible ones, front to back (std::views::reverse walks them back
    // to front). The walk reads the z-order as it goes, so whatever would
    // change it (a message sent, a window shown) waits until the walk ends.
    auto visible_top_levels() const {
        return m_z_order | std::views::transform([this](HWND h) { return find(h); }) |
               std::views::filter([](const Window* w) { return w && w->visible(); }) |
               std::views::transform([](Window* w) -> Window& { return *w; });
    }

    // Geometry, in screen coordinates.
    Rect window_rect(const Window& w) const;
    Rect client_rect(const Window& w) const;  // screen coordinates of the client area
    // The frame that the window's style puts around its client area.
    static Rect frame_insets(DWORD style, DWORD ex_style);
    // The top-level window that `w` belongs to (itself for a top-level window).
    Window* top_level(const Window& w) const;
    // Where the client area's origin lies on the top-level window's surface,
    // and the part of that surface the client area may draw on.
    Point surface_origin(const Window& w) const;
    Rect surface_clip(const Window& w) const;
    bool really_visible(const Window& w) const;  // it and all its ancestors visible
    bool is_descendant(HWND ancestor, HWND hwnd) const;

    // The deepest visible window under a screen point, or 0.
    HWND window_from_point(Point screen) const;

private:
    std::vector<std::unique_ptr<WindowClass>> m_classes;
    HandleTable<Window> m_windows;
    std::vector<HWND> m_z_order;
};

}  // namespace rt
