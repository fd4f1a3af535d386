// A session of the Wayland display: how the program's windows reach the
// compositor for one kind of arrangement, chosen by the display at each
// arrangement as the SDL display chooses its sessions (display/sdl/
// session.h). The display (wayland_display.h) keeps what every session
// shares: the connection and its globals (connection.h), the seat and the
// input it queues (seat.h, input_queue.h), the screen's size and its
// composed canvas, the outputs' layout, the clock and the locker's channel.
//
//   CoveringSession      a window of the program covers the screen (a
//                        running saver): a session lock on every output
//                        (covering_session.h);
//   FullscreenSession    the same where the compositor has no session
//                        lock: a full-screen toplevel on every output, for
//                        an unprotected saver (fullscreen_session.h);
//   the desktop's windows   any other arrangement: every top-level window
//                        of the program a toplevel of its own.
//
// A session answers whether it shows an arrangement; when it does not, the
// display makes the one that does, lets it arrange, and only then ends the
// old one with finish() before it goes, so that nothing of the desktop
// shows in between. A session that goes without finish() (the program
// ends while it shows) leaves whatever holds the screen in place.
//
// Events are dispatched inside the display's waits: a session's listeners
// queue the runtime's input (SessionContext::input) and never call the
// runtime themselves.
#pragma once

#include "display/display.h"
#include "display/wayland/connection.h"
#include "display/wayland/input_queue.h"
#include "display/wayland/output_layout.h"

#include <optional>
#include <span>

namespace rt::wl {

// What every session sees of its display.
struct SessionContext {
    Connection& connection;
    InputQueue& input;
    // The screen canvas that composing sessions show, of the screen's size.
    Canvas& screen;
    const OutputLayout& layout;
    // The output that shows the screen (the first), by its global's name.
    uint32_t screen_output;
    // BRIVEL_SCALE's factor for the top-level windows, when it is set
    // (display/ui_scale.h); otherwise their outputs' scale.
    std::optional<int> scale_setting;
};

class Session : public WindowsForOthers {
public:
    virtual bool shows(bool covered) const = 0;
    virtual Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) = 0;
    // The session it replaced is gone.
    virtual void started() {}
    // Another session shows the program now: this one lets go of what it
    // holds (the lock ends here, and only here).
    virtual void finish() {}

    // The composed screen changed in `dirty`.
    virtual void present(std::span<const Rect> dirty) { (void)dirty; }
    virtual void present_window(const TopWindow& window, std::span<const Rect> dirty) { (void)window, (void)dirty; }
    // Whether the program's picture is on the screen, held as the session
    // holds it (for a lock: locked, with a picture the runtime presented).
    virtual bool shown() const { return false; }

    // Outputs that came (or changed) and that are about to go.
    virtual void output_ready(Output& output) { (void)output; }
    virtual void output_removed(Output& output) { (void)output; }

    // Input: where a point on a surface of the session's lies on the
    // screen, the keyboard's focus, and where the pointer can be.
    virtual std::optional<Point> locate(wl_surface* surface, double x, double y) const {
        (void)surface, (void)x, (void)y;
        return std::nullopt;
    }
    virtual void keyboard_focus(wl_surface* surface, bool entered) { (void)surface, (void)entered; }
    virtual Rect pointer_bounds(const Rect& screen) const { return screen; }
    // The user's actions by their serials (see SeatHost).
    virtual void button_changed(uint32_t serial, bool press) { (void)serial, (void)press; }
    virtual void key_pressed(uint32_t serial) { (void)serial; }

    // Before the display blocks in a wait: pictures that waited for a size
    // or a buffer are shown.
    virtual void after_events() {}
    // Why the session cannot go on (the compositor refused the lock); the
    // program's input ends with it.
    virtual std::optional<EndOfInput> failure() const { return std::nullopt; }

protected:
    explicit Session(const SessionContext& context) : m_context(context) {}
    const SessionContext& context() const { return m_context; }

private:
    SessionContext m_context;
};

// The session before the program showed anything: it shows no
// arrangement, so the first one brings the session that does.
class UnshownSession final : public Session {
public:
    explicit UnshownSession(const SessionContext& context) : Session(context) {}
    bool shows(bool) const override { return false; }
    Presentation arrange(std::span<const TopWindow>, uint16_t, bool) override { return Presentation::composed; }
};

}  // namespace rt::wl
