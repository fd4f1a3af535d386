// The display on a real screen, through SDL2: one window covering the
// primary display (or, with BRIVEL_SCREEN=WxH, an ordinary window of that
// size), painted through the window surface, with the real keyboard and
// mouse as input and the monotonic clock as time.
//
// The runtime composes into a canvas of the display's own, which outlives
// the window surface: SDL recreates that surface whenever the window's size
// settles (a full-screen window's does after its first frame), and the
// canvas is then shown whole again without the runtime having to redraw.
#pragma once

#include "display/display.h"

#include <SDL.h>

#include <memory>
#include <string_view>
#include <vector>

namespace rt {

class SdlDisplay final : public Display {
public:
    // Brings up SDL's video and the window; null, after one line on
    // stderr, when there is no display to bring it up on.
    static std::unique_ptr<SdlDisplay> open();

private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
    // Only open() makes a display.
    struct Token {
        explicit Token() = default;
    };

public:
    SdlDisplay(Token, WindowPtr window, int width, int height);
    ~SdlDisplay() override;

    int width() const override { return m_screen.width(); }
    int height() const override { return m_screen.height(); }
    Canvas& screen() override { return m_screen; }
    void present(std::span<const Rect> dirty) override;

    uint64_t now_ms() override;
    bool wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) override;
    void poll(DisplayHost& host) override;

    Point initial_cursor() override;
    void set_cursor_visible(bool visible) override;
    void warp_cursor(int x, int y) override;
    void set_keyboard_grab(bool grab) override;

private:
    // Copies the part `r` of the canvas to the window surface `target` and
    // notes the rectangle it covered there; false when nothing was copied.
    bool copy_to_surface(const Rect& r, SDL_Surface* target, SDL_Rect& covered);
    void present_whole();

    // Input: one SDL event, then everything queued behind it.
    void handle(DisplayHost& host, const SDL_Event& event);
    void handle_key_down(DisplayHost& host, const SDL_KeyboardEvent& key);
    void handle_window_event(DisplayHost& host, const SDL_WindowEvent& event);
    // Characters without a key of their own, each as a key down and up.
    void deliver_text(DisplayHost& host, std::string_view chars);
    void drain(DisplayHost& host);
    void after_events();
    Point to_screen(int window_x, int window_y) const;

    WindowPtr m_window;
    Canvas m_screen;
    // The canvas seen as an SDL surface, the source of every copy.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> m_source;
    std::vector<SDL_Rect> m_rects;
    // Set when the window surface was recreated or its pixels were lost.
    bool m_whole_due = true;
    // The application starts active; SDL's first focus gain only confirms it.
    bool m_active = true;
};

}  // namespace rt
