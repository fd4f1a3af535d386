// The desktop's session while no window of the program covers the screen
// (a configuration dialog): each top-level window of the program is a
// borderless window of its own on the desktop, at its place and size, in
// the program's stacking order, showing the window's pixels; the program
// draws its own frame and caption into them. Nothing is composed and
// nothing is grabbed.
//
// On X11 its windows can be handed to other programs: the X window that
// shows a top-level window, X windows made over parts of one for another
// program to draw in (a saver's preview), and another program's window that
// owns this program's unowned windows (BRIVEL_OWNER_WINDOW, a dialog started
// for that program), all through sdl_x11.h.
#pragma once

#include "display/sdl/session.h"

#include <deque>
#include <map>

namespace rt {

class DesktopWindowsSession final : public Session {
public:
    explicit DesktopWindowsSession(const SessionContext& context) : Session(context) {}
    // Destroys the windows.
    ~DesktopWindowsSession() override;

    bool shows(bool covered) const override { return !covered; }
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    void started() override;
    void present_window(const TopWindow& window, std::span<const Rect> dirty) override;
    void capture_mouse(bool capture) override;

    WindowRole role(Uint32 sdl_id) const override;
    std::optional<Point> to_screen(Uint32 sdl_id, int x, int y) override;
    void desktop_window_event(DisplayHost& host, const SDL_WindowEvent& event) override;
    uint16_t window_of(Uint32 sdl_id) const override;
    void focus_gained(DisplayHost& host, Uint32 sdl_id) override;
    void after_events(bool grabs_may_be_lost) override;
    void after_focus() override;

    std::optional<std::string> native_window(uint16_t window) override;
    bool activate_owned_elsewhere(uint16_t window) override;
    std::optional<std::string> host_window(uint16_t window, uint16_t key, const Rect& area) override;
    void end_host_window(uint16_t key) override;

private:
    // Mouse events that were on their way when their window moved: they
    // count from where it was.
    struct Stale {
        int events = 0;
        Point origin;
    };
    // A top-level window of the program as a window of the desktop.
    struct Native {
        uint16_t id = 0;  // the program's window
        uint16_t owner = 0;
        SdlWindowPtr window;
        Uint32 sdl_id = 0;
        Rect rect;  // where it was placed, in screen coordinates
        std::string title;
        bool popup = false;
        bool whole_due = false;  // what it showed was lost (exposed)
        std::deque<Stale> stale;
        // Windows of the display over parts of it, for other programs to
        // draw in, by the runtime's key; they go with it.
        std::map<uint16_t, unsigned long> hosted;
    };
    // Focus changes that the display itself brought about (by showing or
    // raising a window), which are no choice of the user's.
    struct Expected {
        Uint32 sdl_id;
        uint64_t until;
    };

    // `behind`: the windows made or placed so far, among them its owner.
    std::optional<Native> make_native(const TopWindow& t, const std::vector<Native>& behind);
    void place(Native& n, const TopWindow& t);
    // Copies the rectangles (all of it when there are none) of the
    // window's pixels onto its window and shows them.
    void show_pixels(Native& n, const TopWindow& t, std::span<const Rect> rects);
    void restack();
    // Gives the focus to the window of `active` among `windows` (or the
    // frontmost that can have it), unless it has it already.
    void focus_active(uint16_t active, std::vector<Native>& windows);
    void give_focus(SDL_Window* window);
    Native* native_by_sdl_id(Uint32 sdl_id);
    const Native* native_by_sdl_id(Uint32 sdl_id) const;
    Native* native_by_id(uint16_t id);
    void expect_focus(Uint32 sdl_id);
    bool expected_focus(Uint32 sdl_id);
    // A window of the program that owns none is owned by BRIVEL_OWNER_WINDOW,
    // when that names a window of the X server (desktop_host_windows.cpp).
    void own_by_foreign_window(SDL_Window* window);

    // Front to back as last arranged.
    std::vector<Native> m_natives;
    uint16_t m_active_window = 0;
    std::vector<Uint32> m_stacking;  // the desktop's stacking of them, front to back
    bool m_restack_due = false;      // the desktop changed the stacking under us
    std::vector<Expected> m_expected;
    Uint32 m_focus_target = 0;  // the window the display gave the focus to last
    std::vector<SDL_Rect> m_rects;
};

}  // namespace rt
