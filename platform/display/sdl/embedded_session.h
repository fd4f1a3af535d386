// The session of XSCREENSAVER_WINDOW: the screen is that window of another
// program, a host of savers, which owns the input. The display draws into
// it (its size at the start is the screen), delivers none of SDL's input,
// grabs nothing, leaves the pointer alone, and ends the program when the
// host destroys the window or sends SIGTERM. It needs the display's own X
// connection (X11Guard) to watch the window, which SDL asks no Expose for
// on a window it did not make.
//
// A host that is a locker (BRIVEL_LOCK_FD, kernel/lock_channel.h) forwards
// the input that its grabs bring instead (locker_input.h): the session takes
// it from the channel and from nowhere else, reports the first picture, and
// ends the program when the channel closes. The pointer's positions are then
// relative to the window and may lie anywhere on the locker's cover over
// the X screen.
#pragma once

#include "display/sdl/guarded_session.h"
#include "display/sdl/locker_input.h"
#include "display/sdl/screen_surface.h"

#include <memory>

namespace rt {

class EmbeddedSession final : public GuardedSession {
public:
    // `window`: SDL's window made from the host's; `locker`: the channel of
    // a locker that is the host, or null.
    EmbeddedSession(const SessionContext& context, X11Guard& guard, SdlWindowPtr window, LockChannel* locker);
    ~EmbeddedSession() override;
    // Watches the host's window and makes the composed screen on it.
    Status start();

    Presentation arrange(std::span<const TopWindow>, uint16_t, bool) override { return Presentation::composed; }
    ScreenSurface* surface() override { return &m_surface; }
    void presented() override;

    Rect pointer_bounds(const Rect& screen) const override;
    Point corner() const override;
    bool pointer_forwarded() const override { return m_locker != nullptr; }
    bool owns_pointer() const override { return false; }

    // Only what was shown matters: the input is the host's.
    bool passes(Uint32 type) const override { return type == SDL_WINDOWEVENT; }
    bool passes(const SDL_WindowEvent& event) const override;
    WindowRole role(Uint32 sdl_id) const override;

    void receive(std::vector<InputEvent>& input) override;
    bool ended() override;
    void after_events(bool grabs_may_be_lost) override;

protected:
    std::array<int, 2> own_fds() const override;

private:
    SdlWindowPtr m_window;
    ScreenSurface m_surface;
    LockChannel* m_channel;
    std::unique_ptr<LockerInput> m_locker;  // the input, in a locker's window
    Point m_origin;                         // then the window's corner on the X screen
    int m_terminate_fd = -1;                // readable after SIGTERM
};

}  // namespace rt
