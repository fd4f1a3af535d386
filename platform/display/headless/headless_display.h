// The headless display: a screen canvas in memory, a virtual clock that only
// the script's `wait` moves, and input that comes from the script alone.
//
// The runtime calls wait() only when the program is idle. Each call then
// either moves the clock on towards the end of a `wait` in progress (never
// past the next timer's deadline, so that every timer is delivered at its
// own time), or carries out script commands until one hands the program
// input or starts a wait. Between two input commands the program therefore
// always runs until it is idle again. Once the script has run out, or a
// line of it could not be read or carried out, no more input can come:
// wait() returns false from then on and end_of_input() says which. The
// script's commands and their syntax are described in docs/headless.md.
//
// The desktop may have several monitors: the program's screen is the first
// of them, the primary, and the others stay black; the pointer goes over
// all of them, and a snapshot shows the whole desktop.
#pragma once

#include "display/display.h"
#include "display/headless/script.h"
#include "display/headless/script_input.h"

#include <string>
#include <string_view>

namespace rt {

class HeadlessDisplay final : public Display {
public:
    static constexpr int SCRIPT_FAILED = 2;
    static constexpr int SCRIPT_ENDED = 3;

    // What present() was asked to show, for benchmarks and tests.
    struct PresentStats {
        uint64_t calls = 0;
        uint64_t rects = 0;
        uint64_t pixels = 0;  // the rectangles' areas within the screen, summed
    };

    HeadlessDisplay(int width, int height, script::Reader script);
    // Monitors in desktop coordinates, the first the primary.
    HeadlessDisplay(const std::vector<Rect>& monitors, script::Reader script);

    int width() const override { return m_screen.width(); }
    int height() const override { return m_screen.height(); }
    Canvas& screen() override { return m_screen; }
    Rect pointer_bounds() const override { return m_pointer_bounds; }
    void present(std::span<const Rect> dirty) override;

    uint64_t now_ms() override { return m_now; }
    bool wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) override;
    // Exit code 3 when the script ran out, 2 for a line that failed.
    EndOfInput end_of_input() const override { return m_end.value_or(EndOfInput{}); }
    void poll(DisplayHost&) override {}

    Point initial_cursor() override { return {width() / 2, height() / 2}; }
    void set_cursor_visible(bool visible) override { m_cursor_visible = visible; }
    void warp_cursor(int x, int y) override { m_input.set_pointer(x, y); }
    void set_input_grab(bool grab) override { m_input_grabbed = grab; }

    const PresentStats& present_stats() const { return m_present_stats; }
    void reset_present_stats() { m_present_stats = {}; }
    bool cursor_visible() const { return m_cursor_visible; }
    bool input_grabbed() const { return m_input_grabbed; }
    Point pointer() const { return m_input.pointer(); }

private:
    // Carries out one command; true when it handed the program input.
    bool run(const script::Command& command, DisplayHost& host);
    void write_file(const std::string& file, std::string_view data);

    Canvas m_desktop;  // every monitor; what a snapshot shows
    Canvas m_screen;   // the primary's part of it
    Rect m_pointer_bounds;
    script::Reader m_script;
    ScriptInput m_input;
    uint64_t m_now = 0;
    std::optional<uint64_t> m_wait_until;  // the end of the `wait` in progress
    std::optional<EndOfInput> m_end;       // set once no more input can come
    bool m_cursor_visible = true;
    bool m_input_grabbed = false;
    PresentStats m_present_stats;
};

// BRIVEL_SCREEN (default 640x480) and BRIVEL_SCRIPT (a file, or "-" for
// standard input) configure the headless display. Null, after one line on
// stderr, when they are wrong. The interface's scale is 1 here unless
// BRIVEL_SCALE sets it (display/ui_scale.h), for a program that is not the
// display's `saver`: the runtime's screen is then the monitors' pixels over
// it, and the dumps and snapshots stay in the runtime's pixels, as a real
// display's program sees them.
std::unique_ptr<Display> open_headless_display(bool saver = false);
// A headless display of the given size reading its script from `script`:
// for tests that drive the runtime in process.
std::unique_ptr<Display> make_headless_display(int width, int height, std::string script);

}  // namespace rt
