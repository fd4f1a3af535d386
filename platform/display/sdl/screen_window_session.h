// A session that shows the composed screen in one window of the program's
// own and holds the keyboard and the pointer for it while the program wants
// them: on X11 with the display's own connection's grabs (X11Guard, which
// then brings the input, SDL's being passed over), elsewhere with SDL's
// grabs (InputGrab). The covering window and the window of BRIVEL_SCREEN's
// size are such sessions (covering_session.h, fixed_window_session.h).
#pragma once

#include "display/sdl/guarded_session.h"
#include "display/sdl/screen_surface.h"
#include "display/sdl/sdl_grab.h"

namespace rt {

class ScreenWindowSession : public GuardedSession {
public:
    // Lets go of the grabs, then of the screen and the window.
    ~ScreenWindowSession() override;

    ScreenSurface* surface() override { return &m_surface; }
    void warp(Point p) override;
    void hold_input() override { update_grab(); }
    bool passes(Uint32 type) const override;
    bool passes(const SDL_WindowEvent& event) const override;
    WindowRole role(Uint32 sdl_id) const override;
    std::optional<uint64_t> wake_at() const override;
    void after_events(bool grabs_may_be_lost) override;

protected:
    // `covers`: the window covers the X screen, which the guard keeps it
    // over (see X11Guard::guard).
    ScreenWindowSession(const SessionContext& context, X11Guard* guard, bool covers)
        : GuardedSession(context, guard),
          m_surface(context.desktop.w / context.scale, context.desktop.h / context.scale, context.scale),
          m_covers(covers) {}
    // Holds the keyboard and the pointer for the window while they are
    // wanted and it is there; lets go of them otherwise.
    void update_grab();
    void release_grab();

    SdlWindowPtr m_window;
    ScreenSurface m_surface;

private:
    void hold(SDL_Window* window);

    const bool m_covers;
    InputGrab m_input_grab;  // SDL's own grabs, where there is no guard
};

}  // namespace rt
