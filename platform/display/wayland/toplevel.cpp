#include "display/wayland/toplevel.h"

#include "kernel/codepage.h"

#include <algorithm>

namespace rt::wl {

Toplevel::Toplevel(Connection& connection, const TopWindow& window, xdg_toplevel* parent, WindowEvents& events)
    : ToplevelSurface(connection, window, events), m_toplevel(xdg_surface_get_toplevel(xdg())) {
    xdg_toplevel_add_listener(m_toplevel.get(), &LISTENER, this);
    xdg_toplevel_set_title(m_toplevel.get(), cp1252_to_utf8(window.title).c_str());
    xdg_toplevel_set_app_id(m_toplevel.get(), "brivel");
    set_size(window.rect);
    set_parent(parent);
    // The first commit has no buffer: the compositor answers it with the
    // first configure.
    wl_surface_commit(surface());
}

Toplevel::~Toplevel() {
    // The role goes before the surfaces (ToplevelSurface's members).
    m_toplevel.reset();
}

void Toplevel::set_parent(xdg_toplevel* parent) {
    if (parent == m_parent) return;
    m_parent = parent;
    xdg_toplevel_set_parent(m_toplevel.get(), parent);
}

void Toplevel::set_size(const Rect& rect) {
    const int w = std::max(1, rect.width()), h = std::max(1, rect.height());
    xdg_toplevel_set_min_size(m_toplevel.get(), w, h);
    xdg_toplevel_set_max_size(m_toplevel.get(), w, h);
}

void Toplevel::role_changed(const TopWindow& was, const TopWindow& now) {
    if (now.title != was.title) xdg_toplevel_set_title(m_toplevel.get(), cp1252_to_utf8(now.title).c_str());
    if (now.rect.width() != was.rect.width() || now.rect.height() != was.rect.height()) set_size(now.rect);
}

const xdg_toplevel_listener Toplevel::LISTENER = {
    // The size the compositor suggests is not taken: the window has its own.
    .configure = [](void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {},
    .close =
        [](void* data, xdg_toplevel*) {
            auto* self = static_cast<Toplevel*>(data);
            self->events().close_requested(self->id());
        },
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

}  // namespace rt::wl
