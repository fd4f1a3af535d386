#include "display/wayland/toplevel_surface.h"

#include "kernel/say.h"

namespace rt::wl {

ToplevelSurface::ToplevelSurface(Connection& connection, const TopWindow& window, WindowEvents& events)
    : m_events(events),
      m_surface(wl_compositor_create_surface(connection.compositor())),
      m_picture(connection.shm(), m_surface.get()),
      m_xdg(xdg_wm_base_get_xdg_surface(connection.wm_base(), m_surface.get())),
      m_window(window),
      m_pointer_origin{window.rect.left, window.rect.top} {
    xdg_surface_add_listener(m_xdg.get(), &LISTENER, this);
}

void ToplevelSurface::configured(uint32_t serial) {
    xdg_surface_ack_configure(m_xdg.get(), serial);
    if (m_configured) return;
    // The window keeps its own size whatever the compositor suggests.
    m_configured = true;
    m_picture.resize(m_window.rect.width(), m_window.rect.height());
    show({});
}

void ToplevelSurface::arrange(const TopWindow& window) {
    const TopWindow was = m_window;
    m_window = window;
    if (was == window) return;
    role_changed(was, window);
    if (m_configured) m_picture.resize(window.rect.width(), window.rect.height());
    // A new size shows at once; a new title or limits go with the next
    // commit, made here when no picture is due.
    if (!m_configured || !m_picture.due()) {
        wl_surface_commit(m_surface.get());
        return;
    }
    show({});
}

void ToplevelSurface::present(const TopWindow& window, std::span<const Rect> dirty) {
    m_window.pixels = window.pixels;
    if (m_configured) show(dirty);
}

void ToplevelSurface::show_due() {
    if (m_configured && m_picture.due()) show({});
}

void ToplevelSurface::show(std::span<const Rect> dirty) {
    const Result<bool> shown = m_picture.show(m_window.pixels, dirty);
    if (!shown) say("cannot show a window: " + shown.why());
}

const xdg_surface_listener ToplevelSurface::LISTENER = {
    .configure = [](void* data, xdg_surface*,
                    uint32_t serial) { static_cast<ToplevelSurface*>(data)->configured(serial); },
};

}  // namespace rt::wl
