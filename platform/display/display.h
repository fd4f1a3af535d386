// The display: where the screen's pixels go and where input comes from.
//
// The runtime composes its windows into the display's screen canvas and then
// asks it to present the rectangles that changed. When the program has
// nothing to do, the runtime asks the display to wait for input until the
// next timer is due; the display hands every input it receives to the host
// as an InputEvent. The display also owns the clock: real time on a real
// display, a virtual clock that only the script moves on the headless one.
#pragma once

#include "gdi/canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt {

enum class MouseButton : uint8_t { left, right, middle };

struct InputEvent {
    enum class Kind : uint8_t {
        key_down,     // vk; ch is the character the key gives (0 for none); repeat for auto-repeat
        key_up,       // vk
        mouse_move,   // x, y: the pointer's new screen position
        button_down,  // button, at x, y
        button_up,    // button, at x, y
        focus_out,    // the application lost the activation to another program
        focus_in,     // and got it back
        quit,         // the user closed the display (window manager close)
    };
    Kind kind{};
    uint16_t vk = 0;
    uint8_t ch = 0;  // code page 1252
    bool repeat = false;
    MouseButton button = MouseButton::left;
    int x = 0;
    int y = 0;
};

// What the runtime offers its display.
class DisplayHost {
public:
    virtual ~DisplayHost() = default;
    // One input from the user; the runtime turns it into messages.
    virtual void deliver(const InputEvent& event) = 0;
    // The state of the windows as JSON text (see docs/headless.md).
    virtual std::string dump_state() = 0;
    // The whole screen must be presented again (its surface was lost).
    virtual void invalidate_screen() = 0;
};

class Display {
public:
    virtual ~Display() = default;

    // The screen's size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // The screen canvas that the runtime composes into.
    virtual Canvas& screen() = 0;
    // Show the given rectangles of the screen canvas.
    virtual void present(std::span<const Rect> dirty) = 0;

    // Milliseconds on the display's clock.
    virtual uint64_t now_ms() = 0;
    // Wait until an input arrives or the clock reaches `deadline_ms`
    // (forever without one), handing every input to the host. Returns
    // false when no more input can ever come (the headless script ended).
    virtual bool wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) = 0;
    // Hand the host the inputs that are already there, without waiting.
    virtual void poll(DisplayHost& host) = 0;

    // Where the pointer is when the program starts, in screen coordinates.
    virtual Point initial_cursor() = 0;
    // The pointer: show or hide it, and move it (it stays on the screen).
    virtual void set_cursor_visible(bool visible) = 0;
    virtual void warp_cursor(int x, int y) = 0;
    // While the program shows a topmost full-screen window, the keyboard is
    // grabbed so that the desktop's shortcuts reach the program.
    virtual void set_keyboard_grab(bool grab) = 0;
};

// BRIVEL_DISPLAY picks the display: "sdl" (the default) or "headless".
// Returns null, after one line on stderr, when no display can be opened.
std::unique_ptr<Display> open_display();

// BRIVEL_SCREEN (default 640x480) and BRIVEL_SCRIPT (a file, or "-" for
// standard input) configure the headless display.
std::unique_ptr<Display> open_headless_display();
// A headless display of the given size reading its script from `script`:
// for tests that drive the runtime in process.
std::unique_ptr<Display> make_headless_display(int width, int height, std::string script);
// BRIVEL_SCREEN=WxH asks for a window of that size instead of full screen.
std::unique_ptr<Display> open_sdl_display();

}  // namespace rt
