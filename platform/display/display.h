// The display: where the screen's pixels go and where input comes from.
//
// Before it presents anything, the runtime tells the display which
// top-level windows it shows, and the display answers how they reach the
// screen. Either the runtime composes them into the display's screen canvas
// and presents the rectangles of it that changed (the headless display
// always, and a real one while a window of the program covers the whole
// screen, as a running saver does), or each window is a window of its own
// on the user's desktop and the runtime presents the changed parts of each
// window's pixels (a real display otherwise, so that a configuration dialog
// does not black out the desktop). When the program has nothing to do, the
// runtime asks the display to wait for input until the next timer is due;
// the display hands every input it receives to the host as an InputEvent,
// with the pointer in screen coordinates whichever window it was over. The
// display also owns the clock: real time on a real display, a virtual clock
// that only the script moves on the headless one.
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
        // x, y: where the pointer is, now that it came over the program's
        // surfaces without moving (a compositor tells a client of the
        // pointer only then); taken as a movement, but never merged with
        // the movement that follows it, so that that one counts whole
        pointer_placed,
        button_down,  // button, at x, y
        button_up,    // button, at x, y
        focus_out,    // the application lost the activation to another program
        focus_in,     // and got it back
        quit,         // the desktop asked `window` (0: the active window) to close
        activate,     // the desktop gave `window` the focus (without a click in it)
        end,          // the program is to end now, with exit code 0 (its host ended it)
    };
    Kind kind{};
    uint16_t vk = 0;
    uint8_t ch = 0;  // code page 1252
    bool repeat = false;
    MouseButton button = MouseButton::left;
    int x = 0;
    int y = 0;
    uint16_t window = 0;  // a top-level window's handle, as TopWindow::id
};

// A visible top-level window of the program, as the display is told of it.
struct TopWindow {
    uint16_t id = 0;     // the window's handle: the same window keeps it
    uint16_t owner = 0;  // the window it belongs to (a dialog's owner), or 0
    Rect rect;           // in screen coordinates
    // The window's pixels, of the rectangle's size; valid until the next
    // arrangement, so not part of what makes two arrangements differ.
    const Canvas* pixels = nullptr;
    std::string title;     // its caption text, code page 1252
    bool topmost = false;  // kept in front of the windows that are not
    bool popup = false;    // a popup without a caption (a menu): never active

    friend bool operator==(const TopWindow& a, const TopWindow& b) {
        return a.id == b.id && a.owner == b.owner && a.rect == b.rect && a.title == b.title && a.topmost == b.topmost &&
               a.popup == b.popup;
    }
};

// Why a display can give no more input: the exit code the run ends with,
// and the line that says why on standard error (after "brivel: ").
struct EndOfInput {
    int exit_code = 0;
    std::string reason;
};

// How the program's windows reach the screen.
enum class Presentation : uint8_t {
    composed,  // composed into screen() and shown with present()
    windows,   // each a window of the desktop's own, shown with present_window()
};

// What the runtime offers its display.
class DisplayHost {
public:
    virtual ~DisplayHost() = default;
    // One input from the user; the runtime turns it into messages.
    virtual void deliver(const InputEvent& event) = 0;
    // The state of the windows as JSON text (see docs/headless.md).
    virtual std::string dump_state() = 0;
    // The whole screen must be presented again (its surface was lost, or
    // the screen canvas was replaced and is black).
    virtual void invalidate_screen() = 0;
    // The display is about to replace its screen canvas (see
    // Display::screen()): nothing may go on drawing into the one it has, and
    // a window that draws straight into it is given pixels of its own now.
    virtual void screen_will_change() {}
    // Writes one entry of control.ini in the Windows directory, as another
    // program would while this one runs (code page 1252 texts); false when
    // it cannot be written.
    virtual bool write_profile(const std::string& section, const std::string& key, const std::string& value) = 0;
};

// Windows of a display's own that another program can be handed, by id as
// text (on X11 the X window's id, "0x1c00007"); nothing where the display
// has no windows of its own.
class WindowsForOthers {
public:
    virtual ~WindowsForOthers() = default;

    // The display's window that shows the top-level window `window`, once
    // it is shown:
    virtual std::optional<std::string> native_window(uint16_t window) {
        (void)window;
        return std::nullopt;
    }
    // A window made over `area` (surface coordinates) of the top-level
    // window `window`, for another program to draw in, until end_host_window
    // with the same key or the top-level window goes:
    virtual std::optional<std::string> host_window(uint16_t window, uint16_t key, const Rect& area) {
        (void)window, (void)key, (void)area;
        return std::nullopt;
    }
    virtual void end_host_window(uint16_t key) { (void)key; }
    // Gives the activation to a window of another program that the
    // top-level window `window` owns (a dialog that program shows over it,
    // as the saver's configure dialog over the settings): the desktop gave
    // it to `window`, which is disabled while that dialog runs. False when
    // there is none.
    virtual bool activate_owned_elsewhere(uint16_t window) {
        (void)window;
        return false;
    }
    // Where the client area of another program's window that owns the
    // program's windows begins (BRIVEL_OWNER_WINDOW on X11), in screen
    // coordinates: a dialog without an owner of its own in the program is
    // placed relative to it. Nothing where there is none.
    virtual std::optional<Point> foreign_owner_origin() { return std::nullopt; }
};

class Display : public WindowsForOthers {
public:
    virtual ~Display() = default;

    // The screen's size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The screen's size in the display's own pixels: where the interface
    // is scaled (display/ui_scale.h) the runtime's screen is that over the
    // scale, and a saver drawn for this screen (a preview's) is drawn at it.
    virtual Point pixel_size() const { return {width(), height()}; }

    // The program's visible top-level windows, front to back, the active
    // one (0 for none), and whether one of them covers the whole screen (a
    // topmost window at least the screen's size). Told before anything is
    // presented whenever any of it changed; the answer says how to present.
    // The headless display always composes.
    virtual Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) {
        (void)windows, (void)active, (void)covered;
        return Presentation::composed;
    }
    // Where the pointer can be, in screen coordinates: the screen, or, on a
    // desktop of several monitors, all of them (the screen is the primary's).
    virtual Rect pointer_bounds() const { return Rect{0, 0, width(), height()}; }
    // The screen canvas that the runtime composes into, while the last
    // arrangement answered `composed` (empty otherwise).
    //
    // The canvas is the display's, and may be the window system's own
    // buffer that the screen is shown from (SDL's window surface), so that
    // composing is drawing on the screen. The runtime draws into it, and may
    // let the one top-level window that covers the screen exactly draw
    // straight into it (its pixels a view of the canvas), but holds on to it
    // only between these points, where the display may give the canvas back
    // to the window system and make another:
    //  - arrange(). Before each call the runtime takes back every window
    //    that draws straight into the canvas (gives it a copy of its pixels);
    //    after it, it asks for screen() anew. Only an arrangement brings a
    //    canvas or takes one away (a covering window came or went).
    //  - wait() and poll(), when the window system made the buffer under the
    //    canvas anew: the display calls DisplayHost::screen_will_change()
    //    first, which takes such windows back the same way, then replaces the
    //    canvas (black) and calls DisplayHost::invalidate_screen().
    // The display gives a canvas up only after one of these, and never while
    // a window may still draw into it.
    virtual Canvas& screen() = 0;
    // Show the given rectangles of the screen canvas.
    virtual void present(std::span<const Rect> dirty) = 0;
    // Show the given rectangles (in the window's own coordinates) of one of
    // the windows of the last arrangement, which answered `windows`.
    virtual void present_window(const TopWindow& window, std::span<const Rect> dirty) { (void)window, (void)dirty; }

    // Milliseconds on the display's clock.
    virtual uint64_t now_ms() = 0;
    // Wait until an input arrives or the clock reaches `deadline_ms`
    // (forever without one), handing every input to the host. Returns
    // false when no more input can ever come (the headless script ended,
    // or a line of it failed); every later call returns false too.
    virtual bool wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) = 0;
    // Once wait() has returned false: why. A display whose input never
    // ends need not say.
    virtual EndOfInput end_of_input() const { return {1, "the display gives no more input"}; }
    // Hand the host the inputs that are already there, without waiting.
    virtual void poll(DisplayHost& host) = 0;

    // Where the pointer is when the program starts, in screen coordinates.
    virtual Point initial_cursor() = 0;
    // Whether the display knows where the pointer is. A Wayland compositor
    // tells a client only once the pointer is over one of its surfaces;
    // until then initial_cursor() is a guess, and the windows hear of the
    // pointer only when it is first reported, so that the guess is never
    // taken for where the pointer was.
    virtual bool pointer_known() const { return true; }
    // The pointer: show or hide it, and move it (it stays on the screen).
    virtual void set_cursor_visible(bool visible) = 0;
    virtual void warp_cursor(int x, int y) = 0;
    // While the program shows a topmost full-screen window, the keyboard and
    // the pointer are grabbed so that the desktop's shortcuts reach the
    // program and nothing reaches another program.
    virtual void set_input_grab(bool grab) = 0;
    // While a window of the program holds the mouse capture, the pointer
    // keeps reporting to the program when it leaves the program's windows.
    virtual void capture_mouse(bool capture) { (void)capture; }

    // Which display this is, as a person names it: on X11 the X display
    // (":5", "host:1"; the screen left out, since one server's screens share
    // its keyboard), on Wayland the compositor's socket. Programs on one
    // display share it; no two displays do. Every display without a window
    // system (the headless one) is the one named "headless".
    virtual std::string display_name() const { return "headless"; }
    // Why the keyboard or the pointer may be taken from the program whatever
    // it does (the window system set up to break every grab with a key
    // chord), as one sentence; empty when there is no such reason.
    virtual std::string input_warning() { return {}; }
    // Why the display cannot hold the screen locked (cover every monitor
    // and keep every input from the other programs) whatever they do, as
    // one sentence: an X server inside a Wayland compositor, whose own
    // programs the X grabs do not hold off, or a compositor without the
    // session lock. Empty when it can, and on the headless display.
    virtual std::string lock_failure() { return {}; }
    // The display's windows that other programs are handed: see
    // WindowsForOthers.
};

}  // namespace rt
