// The session while a window of the program covers the whole screen where
// the compositor has no session lock: a full-screen toplevel on every
// output (output_cover_session.h), the first showing the screen, the others
// black. It holds nothing: another program's window may come over it, and
// the compositor's shortcuts still work, so only an unprotected saver runs
// this way (a protected one refuses, by the display's lock_failure()).
// A toplevel that the compositor asks to close ends the program's input
// with the display's quit.
#pragma once

#include "display/wayland/output_cover_session.h"

namespace rt::wl {

class FullscreenSession final : public OutputCoverSession {
public:
    explicit FullscreenSession(const SessionContext& context) : OutputCoverSession(context) {}
    bool shown() const override { return screen_shown(); }

private:
    struct ToplevelRole;
    static const xdg_surface_listener SURFACE_LISTENER;
    static const xdg_toplevel_listener TOPLEVEL_LISTENER;
    void make_role(Cover& cover) override;
};

}  // namespace rt::wl
