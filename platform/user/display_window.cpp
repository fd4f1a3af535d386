// The display's own windows that another program can be handed: the one
// that shows a top-level window, and ones made over a child's client area
// for another program to draw in.
#include "user/user.h"

#include <algorithm>
#include <cstring>

namespace rt {

std::optional<std::string> User::display_window_id(HWND hwnd) {
    const Window* w = m_windows.find(hwnd);
    if (!w || !m_windows.really_visible(*w)) return std::nullopt;
    // The display makes its windows when it is shown what changed.
    flush();
    const Window* top = m_windows.top_level(*w);
    if (top == w) return m_display.native_window(hwnd.value);
    const Point origin = m_windows.surface_origin(*w);
    const Rect client = m_windows.client_rect(*w);
    const Rect area{origin.x, origin.y, origin.x + client.width(), origin.y + client.height()};
    std::optional<std::string> id = m_display.host_window(top->hwnd.value, hwnd.value, area);
    if (id) m_host_windows.insert(hwnd.value);
    return id;
}

void User::window_removed(HWND hwnd) {
    if (m_host_windows.erase(hwnd.value)) m_display.end_host_window(hwnd.value);
}

}  // namespace rt

int WINAPI GetDisplayWindowId(HWND hwnd, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    buf[0] = 0;
    const std::optional<std::string> id = rt::User::get().display_window_id(hwnd);
    if (!id) return 0;
    const size_t n = std::min(id->size(), size_t(max - 1));
    std::memcpy(buf, id->data(), n);
    buf[n] = 0;
    return int(n);
}
