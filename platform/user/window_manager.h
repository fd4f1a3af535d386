// The window manager: the class registry, the window table, the z-order of
// the top-level windows, and the geometry that follows from them.
#pragma once

#include "kernel/handle_table.h"
#include "user/window.h"

#include <optional>
#include <cstddef>
#include <iterator>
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
    // The visible ones, front to back (back_to_front() walks them the other
    // way); with_surface, only those that have pixels of their own. The walk
    // reads the z-order as it goes, so whatever would change it (a message
    // sent, a window shown) waits until the walk ends.
    class TopLevelWalk;
    TopLevelWalk visible_top_levels(bool with_surface = false) const;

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

// A walk over the visible top-level windows, by their index in the
// z-order: a bidirectional range of Window&, its end one past the back.
class WindowManager::TopLevelWalk {
public:
    class iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = Window;
        using difference_type = std::ptrdiff_t;
        using pointer = Window*;
        using reference = Window&;

        iterator() = default;
        iterator(const TopLevelWalk* walk, std::ptrdiff_t at) : m_walk(walk), m_at(at) {}
        Window& operator*() const { return *m_walk->at(m_at); }
        Window* operator->() const { return m_walk->at(m_at); }
        iterator& operator++() {
            m_at = m_walk->step(m_at, 1);
            return *this;
        }
        iterator& operator--() {
            m_at = m_walk->step(m_at, -1);
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        iterator operator--(int) {
            iterator before = *this;
            --*this;
            return before;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_at == b.m_at; }

    private:
        const TopLevelWalk* m_walk = nullptr;
        std::ptrdiff_t m_at = 0;
    };
    using reverse = std::reverse_iterator<iterator>;
    struct Backwards {
        reverse first, last;
        reverse begin() const { return first; }
        reverse end() const { return last; }
    };

    TopLevelWalk(const WindowManager& windows, bool with_surface) : m_windows(windows), m_with_surface(with_surface) {}
    iterator begin() const { return iterator(this, step(-1, 1)); }
    iterator end() const { return iterator(this, size()); }
    Backwards back_to_front() const { return {reverse(end()), reverse(begin())}; }

private:
    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(m_windows.z_order().size()); }
    Window* at(std::ptrdiff_t i) const { return m_windows.find(m_windows.z_order()[static_cast<size_t>(i)]); }
    bool shown(std::ptrdiff_t i) const {
        const Window* w = at(i);
        return w && w->visible() && (!m_with_surface || w->surface);
    }
    // The next shown index from `i` on in the direction `by`: size() past
    // the back, -1 before the front.
    std::ptrdiff_t step(std::ptrdiff_t i, std::ptrdiff_t by) const {
        for (i += by; i >= 0 && i < size(); i += by)
            if (shown(i)) return i;
        return i < 0 ? -1 : size();
    }

    const WindowManager& m_windows;
    bool m_with_surface;
};

inline WindowManager::TopLevelWalk WindowManager::visible_top_levels(bool with_surface) const {
    return TopLevelWalk(*this, with_surface);
}

}  // namespace rt
