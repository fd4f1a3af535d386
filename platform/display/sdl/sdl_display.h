// The display on a real screen, through SDL2, with the real keyboard and
// mouse as input and the monotonic clock as time. The runtime's screen is
// the desktop of the primary display.
//
// How the screen reaches the window system is the display's session
// (session.h), chosen when it opens: with BRIVEL_SCREEN=WxH one window of
// that size that stands for the screen; with XSCREENSAVER_WINDOW (on X11)
// that window of another program, a host of savers or a locker, which owns
// the input; otherwise the desktop itself, where a window of the program
// that covers the whole screen (a running saver) brings the covering
// session, one full-screen window over every monitor holding the input, and
// any other arrangement the session of the desktop's windows, each
// top-level window of the program a window of its own. The display keeps
// what every session shares: the screen's size, the clock, the display's
// own connection to the X server (x11_guard.h) that the sessions on X11
// take what they need of, the keyboard's focus among the program's windows,
// and SDL's input turned into the runtime's.
#pragma once

#include "display/display.h"
#include "display/sdl/session.h"
#include "display/sdl/x11_guard.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class SdlDisplay final : public Display {
public:
    // Brings up SDL's video and the session the environment asks for; null,
    // after one line on stderr, when there is no display to bring it up on.
    // A `saver` draws at the desktop's own pixels; any other program at the
    // interface's scale (display/ui_scale.h).
    static std::unique_ptr<SdlDisplay> open(bool saver);

private:
    // Only open() makes a display.
    struct Token {
        explicit Token() = default;
    };

public:
    // The screen at `desktop` (the desktop's pixels) shown at `scale`,
    // named `name`, with the display's own X connection where there is one;
    // its session is open()'s to choose.
    SdlDisplay(Token, const SDL_Rect& desktop, int scale, std::string name, std::unique_ptr<X11Guard> x11);
    ~SdlDisplay() override;

    int width() const override { return m_desktop.w / m_scale; }
    int height() const override { return m_desktop.h / m_scale; }
    Point pixel_size() const override { return {m_desktop.w, m_desktop.h}; }
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    Canvas& screen() override;
    Rect pointer_bounds() const override;
    void present(std::span<const Rect> dirty) override;
    void present_window(const TopWindow& window, std::span<const Rect> dirty) override;

    uint64_t now_ms() override;
    bool wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) override;
    void poll(DisplayHost& host) override;

    Point initial_cursor() override;
    void set_cursor_visible(bool visible) override;
    void warp_cursor(int x, int y) override;
    void set_input_grab(bool grab) override;
    void capture_mouse(bool capture) override;
    std::string display_name() const override { return m_name; }
    std::string input_warning() override;
    std::string lock_failure() override;
    std::optional<std::string> native_window(uint16_t window) override;
    std::optional<std::string> host_window(uint16_t window, uint16_t key, const Rect& area) override;
    void end_host_window(uint16_t key) override;
    bool activate_owned_elsewhere(uint16_t window) override;
    std::optional<Point> foreign_owner_origin() override;

private:
    SessionContext context() { return SessionContext{m_desktop, m_scale, m_focus, m_grab, m_capture}; }

    // Input (sdl_input.cpp): one SDL event, then everything queued behind it.
    void handle(DisplayHost& host, const SDL_Event& event);
    void handle_key_down(DisplayHost& host, const SDL_KeyboardEvent& key);
    void handle_window_event(DisplayHost& host, const SDL_WindowEvent& event);
    void focus_gained(DisplayHost& host, Uint32 sdl_id);
    // Characters without a key of their own, each as a key down and up.
    void deliver_text(DisplayHost& host, std::string_view chars);
    void drain(DisplayHost& host);
    // The input of the session's own sources (the guard's grabs, a locker).
    void deliver_received(DisplayHost& host, InputEvent in);
    void after_events(DisplayHost& host);
    // Where a mouse event over the window `sdl_id` at (x, y) in it lies on
    // the screen; empty for a window that is not (or no longer) ours.
    std::optional<Point> mouse_to_screen(Uint32 sdl_id, int x, int y);
    // Whether the pointer leaves the window `sdl_id` right after the event
    // at hand.
    bool leaving(Uint32 sdl_id);
    // Whether the key release at hand is one that SDL makes up because the
    // focus leaves a window of ours (see m_held_back); a press that takes
    // back a held-back release; delivering those left.
    bool releases_before_focus_loss();
    bool take_back(SDL_Scancode code);
    void release_held_back(DisplayHost& host);
    Point clamp_to_screen(Point p) const;

    SDL_Rect m_desktop;               // the screen: the primary display's place and size
    int m_scale = 1;                  // the interface's scale
    std::string m_name;               // display_name()
    std::unique_ptr<X11Guard> m_x11;  // the display's own X connection, on X11
    FocusState m_focus;
    bool m_grab = false;     // the keyboard and the pointer are wanted
    bool m_capture = false;  // a window of the program holds the mouse capture
    std::unique_ptr<Session> m_session;
    Canvas m_no_screen;  // screen() of a session that composes nothing

    Point m_pointer;                // where the last mouse event was, in screen coordinates
    bool m_entered = false;         // the event before was the pointer entering the screen's window
    bool m_grab_renew_due = false;  // the screen's window had events, which may have let go of the grabs

    // When the keyboard focus leaves a window, SDL releases every key held
    // (and presses the modifiers still held again when a window gains it).
    // While the focus only passes from one window of the program to another,
    // the keys stay down as far as the program is concerned: the releases
    // are held back, and those that the new window's presses take back are
    // never delivered.
    struct HeldBack {
        SDL_Scancode code;
        uint16_t vk;
    };
    std::vector<HeldBack> m_held_back;
    bool m_reconciling = false;  // just after a window of ours gained the focus
};

// The display on the desktop; BRIVEL_SCREEN=WxH asks for one window of that
// size that stands for the whole screen, instead of the desktop itself.
// Null, after one line on stderr, when no display can be opened. A `saver`
// is never scaled (SdlDisplay::open).
std::unique_ptr<Display> open_sdl_display(bool saver = false);

}  // namespace rt
