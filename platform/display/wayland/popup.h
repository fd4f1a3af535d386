// A popup of the program (the system menu, a drop-down list's list) as an
// xdg_popup of the surface of the window it belongs to, at its place
// relative to that window (popup_placement.h); the compositor may slide it
// to keep it on the output, and the pointer over it still counts from the
// popup's own place, so the program's idea of it holds.
//
// It grabs the seat with the user's latest action (the click or the key that
// opened it), as a menu does: while it is up the pointer's clicks on the
// program's other surfaces arrive as always, and a click anywhere else
// takes it down (popup_done), which the session turns into the program's
// click outside. Without such an action it shows without a grab.
//
// An xdg_popup's parent and place are fixed when it is made: the session
// makes one anew when either changes.
#pragma once

#include "display/wayland/toplevel_surface.h"

#include <optional>

namespace rt::wl {

class Popup final : public ToplevelSurface {
public:
    // `parent`: the surface of the window it belongs to; `seat` and
    // `serial` the grab's, when there is one.
    Popup(Connection& connection, const TopWindow& window, const ToplevelSurface& parent, wl_seat* seat,
          std::optional<uint32_t> serial, WindowEvents& events);
    ~Popup() override;

    bool popup() const override { return true; }
    // The parent's window and place, as the popup was made for.
    uint16_t parent_id() const { return m_parent_id; }
    const Rect& parent_rect() const { return m_parent_rect; }

private:
    static const xdg_popup_listener LISTENER;
    void role_changed(const TopWindow&, const TopWindow&) override {}

    uint16_t m_parent_id;
    Rect m_parent_rect;
    XdgPopup m_popup;
};

}  // namespace rt::wl
