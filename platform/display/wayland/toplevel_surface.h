// What every surface that shows one of the program's top-level windows on
// the desktop has, whichever role it plays (a toplevel of its own,
// toplevel.h, or a popup of its owner's, popup.h): the wl_surface, its
// xdg_surface, and the window's pixels on it (surface_picture.h).
//
// The compositor configures an xdg_surface before it may show anything: the
// first buffer is attached only after the first configure was acknowledged;
// pixels presented before that are shown whole then. The window's pixels
// are the runtime's, valid until the next arrangement: the surface takes
// them anew at each one (arrange()) and at each present().
//
// What the compositor asks of a window (to close it, a popup dismissed) is
// told to the session through WindowEvents, from inside the dispatching.
//
// The pixels are shown at the interface's scale (display/ui_scale.h):
// BRIVEL_SCALE's when it is set, else the largest scale of the outputs the
// surface is on (wl_surface.enter and leave), else the first output's. The
// window keeps its size in surface coordinates, which the pointer's
// positions and a popup's place count in, whatever the scale.
#pragma once

#include "display/display.h"
#include "display/wayland/connection.h"
#include "display/wayland/surface_picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rt::wl {

class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // The desktop asks the window to close (its close button, a shortcut).
    virtual void close_requested(uint16_t window) = 0;
    // The compositor took a popup down: the user clicked outside the
    // program's windows.
    virtual void popup_dismissed(uint16_t window) = 0;
};

class ToplevelSurface {
public:
    virtual ~ToplevelSurface() = default;
    ToplevelSurface(const ToplevelSurface&) = delete;
    ToplevelSurface& operator=(const ToplevelSurface&) = delete;

    uint16_t id() const { return m_window.id; }
    // The window as last arranged.
    const TopWindow& window() const { return m_window; }
    wl_surface* surface() const { return m_surface.get(); }
    xdg_surface* xdg() const { return m_xdg.get(); }
    virtual bool popup() const = 0;

    // The window's new arrangement: its role follows what changed (its
    // title, its size), and a new size is shown whole.
    void arrange(const TopWindow& window);
    // Shows `dirty` (window coordinates; none: nothing new) of the pixels.
    void present(const TopWindow& window, std::span<const Rect> dirty);
    // Shows what waited for a buffer the compositor held.
    void show_due();
    // BRIVEL_SCALE's factor, when it is set: the scale whatever the
    // outputs say.
    void set_scale_setting(std::optional<int> setting) { m_scale_setting = setting; }
    // The scale the pixels are shown at now.
    int scale() const { return m_picture.scale(); }

    // Where the pointer's positions on the surface count from, in screen
    // coordinates: the window's place, as the runtime has it.
    Point pointer_origin() const { return m_pointer_origin; }
    void set_pointer_origin(Point origin) { m_pointer_origin = origin; }

protected:
    ToplevelSurface(Connection& connection, const TopWindow& window, WindowEvents& events);
    // The role's requests for a window that changed from `was`; the
    // surface is committed after them.
    virtual void role_changed(const TopWindow& was, const TopWindow& now) = 0;
    WindowEvents& events() const { return m_events; }

private:
    static const xdg_surface_listener LISTENER;
    static const wl_surface_listener SURFACE_LISTENER;
    void configured(uint32_t serial);
    void show(std::span<const Rect> dirty);
    // The scale as the setting and the outputs have it now.
    int wanted_scale() const;

    Connection& m_connection;
    WindowEvents& m_events;
    std::optional<int> m_scale_setting;
    std::vector<wl_output*> m_on;  // the outputs the surface is on
    Surface m_surface;
    SurfacePicture m_picture;
    XdgSurface m_xdg;  // goes before the surface
    TopWindow m_window;
    Point m_pointer_origin;
    bool m_configured = false;
};

}  // namespace rt::wl
