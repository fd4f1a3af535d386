#include "display/wayland/toplevel_surface.h"

#include "display/ui_scale.h"
#include "kernel/say.h"

#include <algorithm>

namespace rt::wl {

ToplevelSurface::ToplevelSurface(Connection& connection, const TopWindow& window, WindowEvents& events)
    : m_connection(connection),
      m_events(events),
      m_surface(wl_compositor_create_surface(connection.compositor())),
      m_picture(connection.shm(), m_surface.get()),
      m_xdg(xdg_wm_base_get_xdg_surface(connection.wm_base(), m_surface.get())),
      m_window(window),
      m_pointer_origin{window.rect.left, window.rect.top} {
    xdg_surface_add_listener(m_xdg.get(), &LISTENER, this);
    wl_surface_add_listener(m_surface.get(), &SURFACE_LISTENER, this);
}

int ToplevelSurface::wanted_scale() const {
    if (m_scale_setting) return *m_scale_setting;
    int scale = 0;
    for (const std::unique_ptr<Output>& o : m_connection.outputs())
        if (std::find(m_on.begin(), m_on.end(), o->wl()) != m_on.end()) scale = std::max(scale, o->scale());
    if (scale > 0) return std::min(scale, MAX_UI_SCALE);
    const Output* first = m_connection.first_ready_output();
    return first ? std::clamp(first->scale(), 1, MAX_UI_SCALE) : 1;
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
    // A new scale makes the buffers anew and shows the whole window.
    m_picture.set_scale(wanted_scale());
    const Result<bool> shown = m_picture.show(m_window.pixels, dirty);
    if (!shown) say("cannot show a window: " + shown.why());
}

// Moving onto or off an output may change the scale: the window is shown
// again at once when it does.
const wl_surface_listener ToplevelSurface::SURFACE_LISTENER = {
    .enter =
        [](void* data, wl_surface*, wl_output* output) {
            auto* self = static_cast<ToplevelSurface*>(data);
            self->m_on.push_back(output);
            if (self->m_configured && self->wanted_scale() != self->scale()) self->show({});
        },
    .leave =
        [](void* data, wl_surface*, wl_output* output) {
            auto* self = static_cast<ToplevelSurface*>(data);
            std::erase(self->m_on, output);
            if (self->m_configured && self->wanted_scale() != self->scale()) self->show({});
        },
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
    .preferred_buffer_scale = [](void*, wl_surface*, int32_t) {},
    .preferred_buffer_transform = [](void*, wl_surface*, uint32_t) {},
#endif
};

const xdg_surface_listener ToplevelSurface::LISTENER = {
    .configure = [](void* data, xdg_surface*,
                    uint32_t serial) { static_cast<ToplevelSurface*>(data)->configured(serial); },
};

}  // namespace rt::wl
