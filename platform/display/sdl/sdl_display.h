// The display on a real screen, through SDL2, with the real keyboard and
// mouse as input and the monotonic clock as time. The runtime's screen is
// the desktop of the primary display.
//
// While a window of the program covers the whole screen (a running saver),
// the program has one full-screen window (on X11 one that no window manager
// handles, on the primary monitor, with a black backdrop over the rest of
// the X screen, guarded by x11_guard.h), painted through its window
// surface from a canvas of the display's own that the runtime composes
// into; the canvas outlives the window surface, which SDL recreates when
// the window's size settles (a full-screen window's does after its first
// frame), and is then shown whole again without the runtime redrawing.
// Otherwise each top-level window of the program is a borderless window of
// its own on the desktop, at its place and size, in the program's stacking
// order, showing the window's pixels; the program draws its own frame and
// caption into them.
//
// With BRIVEL_SCREEN=WxH the screen is one ordinary window of that size
// instead, into which everything is composed; with XSCREENSAVER_WINDOW (on
// X11) it is that window of another program, a host of savers, which owns
// the input: the display delivers none, grabs nothing, leaves the pointer
// alone, and ends the program when the host destroys the window or sends
// SIGTERM. A host that is a locker (BRIVEL_LOCK_FD, kernel/lock_channel.h)
// forwards the input that its grabs bring instead (locker_input.h): the
// display takes it from the channel and from nowhere else, and ends the
// program when the channel closes.
#pragma once

#include "display/display.h"
#include "display/sdl/locker_input.h"
#include "display/sdl/sdl_grab.h"
#include "display/sdl/x11_guard.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class SdlDisplay final : public Display {
public:
    // Brings up SDL's video (and, with BRIVEL_SCREEN, the window); null,
    // after one line on stderr, when there is no display to bring it up on.
    static std::unique_ptr<SdlDisplay> open();

private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
    // Only open() makes a display.
    struct Token {
        explicit Token() = default;
    };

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
        WindowPtr window;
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

public:
    // `fixed`: the window of BRIVEL_SCREEN's size, which stands for the
    // screen; null for the desktop of the primary display, at `desktop`.
    SdlDisplay(Token, WindowPtr fixed, const SDL_Rect& desktop);
    ~SdlDisplay() override;

    int width() const override { return m_desktop.w; }
    int height() const override { return m_desktop.h; }
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    Canvas& screen() override { return m_screen; }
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
    std::optional<std::string> native_window(uint16_t window) override;
    std::optional<std::string> host_window(uint16_t window, uint16_t key, const Rect& area) override;
    void end_host_window(uint16_t key) override;

private:
    // The composed screen (sdl_display.cpp).
    bool make_screen();  // the canvas: the window surface itself, or a copy with a source surface over it
    // Views the window surface as the screen canvas, where its pixels are
    // the canvas's own: the runtime then composes straight into what SDL
    // shows. False where they are not; SDL's surface that changed (after a
    // resize) is viewed anew, black.
    bool bind_surface();
    void drop_screen();
    // Draws into a host's window from now on (m_window), with its input
    // from a locker's channel when there is one.
    void embed(LockChannel* locker);
    // A picture reached the screen.
    void presented();
    // Whether the host ended the saver (destroyed its window, SIGTERM).
    bool host_ended();
    bool open_full_screen();
    void close_full_screen();
    // Holds the keyboard and the pointer for the screen's window while they
    // are wanted and it is there; lets go of them otherwise.
    void update_grab();
    // Copies the part `r` of the canvas to the window surface `target` and
    // notes the rectangle it covered there; false when nothing was copied.
    bool copy_to_surface(const Rect& r, SDL_Surface* target, SDL_Rect& covered);
    void present_whole();

    // The windows of the desktop (sdl_windows.cpp).
    void arrange_windows(std::span<const TopWindow> windows, uint16_t active);
    // `behind`: the windows made or placed so far, among them its owner.
    std::optional<Native> make_native(const TopWindow& t, const std::vector<Native>& behind);
    void place(Native& n, const TopWindow& t);
    // Copies the rectangles (all of it when there are none) of the
    // window's pixels onto its window and shows them.
    void show_pixels(Native& n, const TopWindow& t, std::span<const Rect> rects);
    void drop_natives();
    void departed(Uint32 sdl_id);
    void restack();
    // Gives the focus to the window of `active` among `windows` (or the
    // frontmost that can have it), unless it has it already.
    void focus_active(uint16_t active, std::vector<Native>& windows);
    void give_focus(SDL_Window* window);
    Native* native_by_sdl_id(Uint32 sdl_id);
    Native* native_by_id(uint16_t id);
    bool ours(Uint32 sdl_id) const;
    void expect_focus(Uint32 sdl_id);
    bool expected_focus(Uint32 sdl_id);

    // Other programs' windows (sdl_host_windows.cpp): a window of the
    // program that owns none is owned by BRIVEL_OWNER_WINDOW, when that
    // names a window of the X server.
    void own_by_foreign_window(SDL_Window* window);

    // Input (sdl_input.cpp): one SDL event, then everything queued behind it.
    void handle(DisplayHost& host, const SDL_Event& event);
    void handle_key_down(DisplayHost& host, const SDL_KeyboardEvent& key);
    void handle_window_event(DisplayHost& host, const SDL_WindowEvent& event);
    void focus_gained(DisplayHost& host, Uint32 sdl_id);
    // Characters without a key of their own, each as a key down and up.
    void deliver_text(DisplayHost& host, std::string_view chars);
    void drain(DisplayHost& host);
    // Waits until SDL or the guard has events, or until `deadline_ms`.
    void wait_guarded(std::optional<uint64_t> deadline_ms);
    void deliver_guarded(DisplayHost& host, InputEvent in);
    // Whether SDL's input events of this kind are passed over, because the
    // guard's grabs bring the real ones.
    bool guarded_input(Uint32 type) const;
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

    SDL_Rect m_desktop;  // the screen: the primary display's place and size
    bool m_fixed;        // BRIVEL_SCREEN's window stands for the screen
    Presentation m_presentation = Presentation::composed;

    // Composed: the full-screen (or fixed) window and the canvas behind it.
    WindowPtr m_window;
    Canvas m_screen;
    SurfacePtr m_source;               // the canvas seen as an SDL surface, the source of every copy
    SDL_Surface* m_surface = nullptr;  // SDL's window surface, when it is the canvas
    Point m_surface_size;
    std::vector<SDL_Rect> m_rects;
    bool m_whole_due = true;            // the window surface was recreated or its pixels lost
    bool m_grab = false;                // the keyboard and the pointer are wanted for it
    InputGrab m_input_grab;             // SDL's own grabs, where there is no guard
    std::unique_ptr<X11Guard> m_guard;  // on X11
    int m_sdl_fd = -1;                  // SDL's connection to the X server, while guarded
    Rect m_cover;                       // the full-screen window's place, while it covers the X screen
    bool m_embedded = false;            // drawing into a host's window
    int m_terminate_fd = -1;            // readable after SIGTERM, while embedded
    std::unique_ptr<LockerInput> m_locker;  // the input, while embedded in a locker's window
    Point m_origin;                         // then the window's corner on the X screen
    std::string m_name;                     // display_name()
    bool m_grab_renew_due = false;      // it had window events, which may have let go of them

    // As windows of the desktop, front to back as last arranged.
    std::vector<Native> m_natives;
    uint16_t m_active_window = 0;
    std::vector<Uint32> m_stacking;  // the desktop's stacking of them, front to back
    bool m_restack_due = false;      // the desktop changed the stacking under us
    bool m_capture = false;
    // Focus changes that the display itself brought about (by showing or
    // raising a window), which are no choice of the user's.
    struct Expected {
        Uint32 sdl_id;
        uint64_t until;
    };
    std::vector<Expected> m_expected;
    Uint32 m_focus_target = 0;  // the window the display gave the focus to last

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
    bool m_reconciling = false;      // just after a window of ours gained the focus
    std::vector<Uint32> m_departed;  // windows of ours destroyed lately

    // The focus: which window of ours holds it, as far as the desktop has
    // said, and whether the application is active as the runtime was told.
    // The application starts active; SDL's first focus gain only confirms it.
    Uint32 m_focus = 0;
    bool m_focus_lost = false;  // a window of ours lost it during these events
    bool m_active = true;
    Point m_pointer;         // where the last mouse event was, in screen coordinates
    bool m_entered = false;  // the event before was the pointer entering the full-screen window
};

// The display on the desktop; BRIVEL_SCREEN=WxH asks for one window of that
// size that stands for the whole screen, instead of the desktop itself.
// Null, after one line on stderr, when no display can be opened.
std::unique_ptr<Display> open_sdl_display();

}  // namespace rt
