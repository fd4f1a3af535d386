// A top-level window of the program as an xdg toplevel of its own: its
// caption as the title (code page 1252 made UTF-8), "brivel" as the app id,
// its size fixed (the minimum and the maximum are the window's size, which
// a tiling compositor takes for a dialog and floats), and an owned window
// (a dialog) the child of its owner's toplevel, which the compositor keeps
// in front of it. The program draws its own frame and caption: no
// decoration is asked for.
//
// Wayland does not let a client place its toplevels: the compositor puts
// them where it likes (a dialog centred, mostly), and the window's place is
// the runtime's own idea of it (see desktop_windows_session.h).
#pragma once

#include "display/wayland/toplevel_surface.h"

namespace rt::wl {

class Toplevel final : public ToplevelSurface {
public:
    // `parent`: the owner's toplevel, or null.
    Toplevel(Connection& connection, const TopWindow& window, xdg_toplevel* parent, WindowEvents& events);
    ~Toplevel() override;

    bool popup() const override { return false; }
    xdg_toplevel* role() const { return m_toplevel.get(); }
    xdg_toplevel* parent() const { return m_parent; }
    void set_parent(xdg_toplevel* parent);

private:
    static const xdg_toplevel_listener LISTENER;
    void role_changed(const TopWindow& was, const TopWindow& now) override;
    void set_size(const Rect& rect);

    XdgToplevel m_toplevel;
    xdg_toplevel* m_parent = nullptr;
};

}  // namespace rt::wl
