/*
 * Builds an xdg_popup on top of the surface that ToplevelSurface makes, and reports its dismissal.
 * The constructor turns the two screen rectangles into a positioner, takes the popup role, grabs
 * the seat if it can, and commits last. The configure event's position is ignored, so a slide by
 * the compositor changes nothing here.
 */
#include "display/wayland/popup.h"

#include "display/wayland/popup_placement.h"

namespace rt::wl {

Popup::Popup(Connection& connection, const TopWindow& window, const ToplevelSurface& parent, wl_seat* seat,
             std::optional<uint32_t> serial, WindowEvents& events)
    : ToplevelSurface(connection, window, events), m_parent_id(parent.id()), m_parent_rect(parent.window().rect) {
    const PopupPlacement place = popup_placement(window.rect, m_parent_rect);
    const XdgPositioner positioner(xdg_wm_base_create_positioner(connection.wm_base()));
    xdg_positioner_set_size(positioner.get(), place.width, place.height);
    xdg_positioner_set_anchor_rect(positioner.get(), place.anchor.left, place.anchor.top, place.anchor.width(),
                                   place.anchor.height());
    xdg_positioner_set_anchor(positioner.get(), XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner.get(), XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_offset(positioner.get(), place.offset.x, place.offset.y);
    xdg_positioner_set_constraint_adjustment(
        positioner.get(), XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    // The positioner's values are taken over by this request, so the local handle may go when the
    // constructor ends.
    m_popup.reset(xdg_surface_get_popup(xdg(), parent.xdg(), positioner.get()));
    xdg_popup_add_listener(m_popup.get(), &LISTENER, this);
    // The grab comes before the first commit, or not at all.
    if (seat && serial) xdg_popup_grab(m_popup.get(), seat, *serial);
    wl_surface_commit(surface());
}

Popup::~Popup() {
    // The role object must go before the xdg_surface under it, which the base class still holds at
    // this point.
    m_popup.reset();
}

const xdg_popup_listener Popup::LISTENER = {
    .configure = [](void*, xdg_popup*, int32_t, int32_t, int32_t, int32_t) {},
    .popup_done =
        [](void* data, xdg_popup*) {
            auto* self = static_cast<Popup*>(data);
            // Only the id is reported; the popup does not destroy itself inside its own listener.
            self->events().popup_dismissed(self->id());
        },
    .repositioned = [](void*, xdg_popup*, uint32_t) {},
};

}  // namespace rt::wl
