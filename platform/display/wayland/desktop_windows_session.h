// The session of the desktop's windows, while no window of the program
// covers the screen (a configuration dialog, a message box): each top-level
// window of the program shows on the desktop as a surface of its own with
// the window's pixels, the program drawing its own frame and caption into
// them. A window with a caption is an xdg toplevel (toplevel.h), an owned
// one the child of its owner's; a popup without one (a menu, a drop-down
// list's list) is an xdg_popup of its owner's surface (popup.h). Each
// arrangement makes the windows that came, takes down those that went and
// keeps the others, retitled or resized as the runtime's windows were.
// Nothing is composed.
//
// What Wayland leaves out, and what becomes of it:
//  - Places. A client cannot place its toplevels nor learn where they are:
//    the compositor places them (a dialog centred, mostly). A window's
//    place is the runtime's own idea of it; the pointer over a window's
//    surface is at the surface's point plus that place, so the program's
//    hit tests hold. While a button is held, the place the pointer counts
//    from stays the one it had at the press: a window the runtime moves by
//    dragging its caption does not move on the desktop, and counting from
//    its new place would move the pointer with it, and the window again.
//  - Stacking and `topmost`: the compositor's alone. An owned window is
//    its owner's child, which some compositors keep in front of the owner
//    and others (sway) do not: see the focus.
//  - The keyboard focus: the compositor gives it; toplevel_focus.h turns
//    it into the application's activation. An owned window stays in front
//    of its owner: when the compositor raises the owner of the runtime's
//    active window (the owner of a modal dialog, clicked), the session asks
//    it to activate the active window again (toplevel_activation.h).
//  - The mouse capture: the compositor keeps sending a surface the pointer's
//    events while a button that was pressed on it is held, wherever the
//    pointer goes, which is what the capture is for in a drag; beyond that a
//    client cannot have the pointer outside its surfaces, so capture_mouse
//    asks nothing of the compositor. A popup's grab stands in for the
//    capture of an open menu: a click outside the program's surfaces takes
//    the popup down, and the session hands the runtime a click outside
//    every window of the program, which closes the menu as such a click
//    does under the capture.
#pragma once

#include "display/wayland/session.h"
#include "display/wayland/toplevel_activation.h"
#include "display/wayland/toplevel_focus.h"
#include "display/wayland/toplevel_surface.h"

#include <memory>
#include <optional>
#include <vector>

namespace rt::wl {

class DesktopWindowsSession final : public Session, private WindowEvents {
public:
    explicit DesktopWindowsSession(const SessionContext& context);
    ~DesktopWindowsSession() override;

    bool shows(bool covered) const override { return !covered; }
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    void present_window(const TopWindow& window, std::span<const Rect> dirty) override;

    std::optional<Point> locate(wl_surface* surface, double x, double y) const override;
    void keyboard_focus(wl_surface* surface, bool entered) override;
    Rect pointer_bounds(const Rect& screen) const override;
    void button_changed(uint32_t serial, bool press) override;
    void key_pressed(uint32_t serial) override { m_serial = serial; }
    void after_events() override;

private:
    // WindowEvents
    void close_requested(uint16_t window) override;
    void popup_dismissed(uint16_t window) override;

    ToplevelSurface* find(uint16_t id) const;
    ToplevelSurface* find(wl_surface* surface) const;
    // Whether `window` belongs to `owner`, directly or through its owners.
    bool owned_by(uint16_t window, uint16_t owner) const;
    // Whether the window `had` shows `now` as it must (a popup's parent and
    // place are fixed when it is made).
    bool keeps(const ToplevelSurface& had, const TopWindow& now, std::span<const TopWindow> windows) const;
    std::unique_ptr<ToplevelSurface> make(const TopWindow& window);
    // Takes windows down, popups first and the latest first, since a popup
    // must go before its parent and before the popups made after it.
    void take_down(std::vector<std::unique_ptr<ToplevelSurface>>& gone);
    void push(InputEvent event) { context().input.push_back(event); }
    // The focused surface, if it is one of ours.
    wl_surface* focused_surface() const;

    // In the order they were made.
    std::vector<std::unique_ptr<ToplevelSurface>> m_windows;
    std::optional<uint32_t> m_serial;  // the user's latest press
    int m_buttons_held = 0;
    ToplevelFocus m_focus;
    ToplevelActivation m_activation;
};

}  // namespace rt::wl
