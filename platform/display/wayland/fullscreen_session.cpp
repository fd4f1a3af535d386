/*
 * Covers an output with a full-screen xdg toplevel and turns the compositor's replies into calls
 * on the session. make_role() ends in a commit with no buffer attached; the reply is a toplevel
 * configure, whose size the role stores, then an xdg_surface configure, which acknowledges it and
 * hands the size to configured(). The listeners get the role's address as their data, which moving
 * the unique_ptr into the cover leaves unchanged.
 */
#include "display/wayland/fullscreen_session.h"

namespace rt::wl {

struct FullscreenSession::ToplevelRole final : OutputCoverSession::CoverRole {
    ToplevelRole(FullscreenSession& s, Cover& c) : session(s), cover(c) {}
    FullscreenSession& session;
    Cover& cover;
    XdgSurface xdg;
    // Declared after `xdg` so that it is destroyed first: xdg-shell requires the toplevel to go
    // before its xdg_surface.
    XdgToplevel toplevel;
    Point size;  // as the last configure said (0: ours to choose)
};

void FullscreenSession::make_role(Cover& cover) {
    xdg_wm_base* base = context().connection.wm_base();
    if (!base) return;
    auto role = std::make_unique<ToplevelRole>(*this, cover);
    role->xdg.reset(xdg_wm_base_get_xdg_surface(base, cover.surface.get()));
    xdg_surface_add_listener(role->xdg.get(), &SURFACE_LISTENER, role.get());
    role->toplevel.reset(xdg_surface_get_toplevel(role->xdg.get()));
    xdg_toplevel_add_listener(role->toplevel.get(), &TOPLEVEL_LISTENER, role.get());
    xdg_toplevel_set_title(role->toplevel.get(), "brivel");
    xdg_toplevel_set_app_id(role->toplevel.get(), "brivel");
    xdg_toplevel_set_fullscreen(role->toplevel.get(), cover.output_proxy);
    wl_surface_commit(cover.surface.get());
    cover.role = std::move(role);
}

const xdg_surface_listener FullscreenSession::SURFACE_LISTENER = {
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
            auto* role = static_cast<ToplevelRole*>(data);
            xdg_surface_ack_configure(surface, serial);
            const Rect& place = role->cover.place;
            // Each side falls back by itself: a configure of 0 x 1080 over a place 1920 wide gives
            // 1920 x 1080.
            const int w = role->size.x > 0 ? role->size.x : place.width();
            const int h = role->size.y > 0 ? role->size.y : place.height();
            role->session.configured(role->cover, w, h);
        },
};

const xdg_toplevel_listener FullscreenSession::TOPLEVEL_LISTENER = {
    .configure = [](void* data, xdg_toplevel*, int32_t width, int32_t height,
                    wl_array*) { static_cast<ToplevelRole*>(data)->size = {width, height}; },
    .close =
        [](void* data, xdg_toplevel*) {
            InputEvent quit;
            quit.kind = InputEvent::Kind::quit;
            static_cast<ToplevelRole*>(data)->session.context().input.push_back(quit);
        },
    .configure_bounds = [](void*, xdg_toplevel*, int32_t, int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

}  // namespace rt::wl
