// A session of the SDL display: how the program's screen reaches the window
// system, chosen when the display opens, and what it needs of the window
// system for that. SdlDisplay (sdl_display.h) keeps what every session
// shares (the screen's size, the clock, the keyboard's focus and the input
// it turns into the runtime's) and leaves the rest to its session:
//
//   FixedWindowSession    BRIVEL_SCREEN=WxH: one window of that size that
//                         stands for the screen (fixed_window_session.h).
//   EmbeddedSession       XSCREENSAVER_WINDOW: inside another program's
//                         window, a host of savers or a locker, which owns
//                         the input (embedded_session.h).
//   the desktop's         otherwise, one of two by what the program shows:
//     CoveringSession     a window of the program covers the screen (a
//                         running saver): one full-screen window over every
//                         monitor, holding the keyboard and the pointer
//                         (covering_session.h);
//     DesktopWindowsSession   every top-level window of the program a window
//                         of the desktop's own (desktop_windows_session.h).
//
// What a session needs of the window system it takes when it is made: on
// X11 the display's own connection to the server (X11Guard), which holds
// the grabs and keeps a covering window on top, or watches a host's window;
// the X windows behind SDL's, through sdl_x11.h.
//
// A session that composes owns the screen canvas (its ScreenSurface) and
// gives it back to the window system when the session ends, which happens
// only in an arrangement or when the display closes, as Display::screen()
// promises; the desktop's sessions change only there.
#pragma once

#include "display/display.h"
#include "display/ui_scale.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

class ScreenSurface;

struct SdlWindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlWindowDeleter>;

// The keyboard focus among the program's windows, which passes from one
// session's windows to the next one's.
struct FocusState {
    Uint32 window = 0;             // the window of ours that holds it, as the desktop said
    bool lost = false;             // a window of ours lost it during these events
    bool active = true;            // the application is active, as the runtime was told
    std::vector<Uint32> departed;  // windows of ours destroyed lately

    // A window of ours went: its focus loss may come yet.
    void depart(Uint32 sdl_id);
    bool departed_lately(Uint32 sdl_id) const;
    // Gives the window the keyboard focus; false when the window system
    // refused.
    bool give(SDL_Window* window);
};

// What every session sees of its display.
struct SessionContext {
    SDL_Rect desktop;  // the screen: the primary display's place and size, in the desktop's pixels
    // The interface's scale (display/ui_scale.h): each pixel of the runtime
    // is a `scale` by `scale` block on the desktop, whose screen is the
    // desktop's size over `scale`; 1 for a saver.
    int scale;
    FocusState& focus;
    const bool& grab;     // the program wants the keyboard and the pointer
    const bool& capture;  // a window of the program holds the mouse capture
};

// Which of a session's windows an SDL window is.
enum class WindowRole : uint8_t {
    none,     // not (or no longer) ours
    screen,   // the one window that shows the composed screen
    desktop,  // a top-level window of the program on the desktop
};

// A session's windows that other programs are handed are the display's
// (WindowsForOthers).
class Session : public WindowsForOthers {
public:
    // Whether the session shows an arrangement that does (or does not)
    // cover the screen; when it does not, the display makes the session
    // that does, has it arrange, and only then lets go of this one.
    virtual bool shows(bool covered) const {
        (void)covered;
        return true;
    }
    virtual Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) = 0;
    // The session it replaced is gone.
    virtual void started() {}

    // The composed screen, for a session that composes; null otherwise.
    virtual ScreenSurface* surface() { return nullptr; }
    // A picture reached the screen.
    virtual void presented() {}
    virtual void present_window(const TopWindow& window, std::span<const Rect> dirty) { (void)window, (void)dirty; }

    // The pointer: where it can be (screen coordinates), where the screen's
    // corner is on the window system's desktop, showing it and moving it.
    virtual Rect pointer_bounds(const Rect& screen) const { return screen; }
    virtual Point corner() const { return {desktop().x, desktop().y}; }
    // Whether the pointer is another program's, which forwards what it
    // does: the program's idea of it moves alone.
    virtual bool pointer_forwarded() const { return false; }
    // Whether the program shows, hides and moves the pointer (not so in
    // another program's window).
    virtual bool owns_pointer() const { return true; }
    virtual void warp(Point p) { SDL_WarpMouseGlobal(desktop().x + p.x * scale(), desktop().y + p.y * scale()); }
    // The program's wish for the keyboard and the pointer changed.
    virtual void hold_input() {}
    virtual void capture_mouse(bool capture) { (void)capture; }

    // Input. Whether SDL's events of this type, and this window event of a
    // window of the session's, are handled; not when another source brings
    // the real ones (the guard's grabs) or the input is another program's.
    virtual bool passes(Uint32 type) const {
        (void)type;
        return true;
    }
    virtual bool passes(const SDL_WindowEvent& event) const {
        (void)event;
        return true;
    }
    virtual WindowRole role(Uint32 sdl_id) const {
        (void)sdl_id;
        return WindowRole::none;
    }
    // Where a mouse event at (x, y) in the window `sdl_id` (the desktop's
    // pixels) lies on the screen (unclamped); empty for a window that is
    // not ours.
    virtual std::optional<Point> to_screen(Uint32 sdl_id, int x, int y) {
        if (role(sdl_id) == WindowRole::screen) return Point{unscaled(x), unscaled(y)};
        return std::nullopt;
    }
    // Whether a movement right after the pointer entered the window `sdl_id`
    // without moving is only the window coming up under the pointer.
    virtual bool came_up_under_pointer(Uint32 sdl_id) const {
        (void)sdl_id;
        return false;
    }
    // A window of the desktop: what its SIZE_CHANGED, EXPOSED, TAKE_FOCUS
    // mean, and the program's window it is (for CLOSE).
    virtual void desktop_window_event(DisplayHost& host, const SDL_WindowEvent& event) { (void)host, (void)event; }
    virtual uint16_t window_of(Uint32 sdl_id) const {
        (void)sdl_id;
        return 0;
    }
    // A window of ours gained the focus (after the common bookkeeping).
    virtual void focus_gained(DisplayHost& host, Uint32 sdl_id) { (void)host, (void)sdl_id; }

    // Waiting. When input is due from a source besides SDL (the X11 guard's
    // connection, a locker's channel), the session waits on all of them
    // itself and answers true; false leaves the wait to SDL.
    virtual bool wait(std::optional<uint64_t> deadline_ms) {
        (void)deadline_ms;
        return false;
    }
    // When the session must look again at its grabs, whatever comes.
    virtual std::optional<uint64_t> wake_at() const { return std::nullopt; }
    // The input of its own sources, after SDL's.
    virtual void receive(std::vector<InputEvent>& input) { (void)input; }
    // Whether the program is to end (its host ended it).
    virtual bool ended() { return false; }
    // After the events at hand: the grabs looked at again (at once when
    // `grabs_may_be_lost`), lost pictures shown again.
    virtual void after_events(bool grabs_may_be_lost) { (void)grabs_may_be_lost; }
    // After the focus settled: the desktop's stacking put right.
    virtual void after_focus() {}

protected:
    explicit Session(const SessionContext& context) : m_context(context) {}
    const SDL_Rect& desktop() const { return m_context.desktop; }
    int scale() const { return m_context.scale; }
    // A length or place of the desktop's pixels in the runtime's.
    int unscaled(int v) const { return rt::unscaled(v, scale()); }
    FocusState& focus() const { return m_context.focus; }
    bool grab_wanted() const { return m_context.grab; }
    bool capture_held() const { return m_context.capture; }
    static uint64_t now_ms() { return SDL_GetTicks64(); }

private:
    SessionContext m_context;
};

// The desktop's session before the program showed anything: it shows no
// arrangement, so the first one brings the session that does.
class UnshownSession final : public Session {
public:
    explicit UnshownSession(const SessionContext& context) : Session(context) {}
    bool shows(bool) const override { return false; }
    Presentation arrange(std::span<const TopWindow>, uint16_t, bool) override { return Presentation::composed; }
};

}  // namespace rt
