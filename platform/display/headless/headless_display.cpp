// The headless display's clock and script loop, and the two ways to make
// one: from the environment (BRIVEL_SCREEN, BRIVEL_SCRIPT) or in process.
#include "display/headless/headless_display.h"

#include "display/monitors.h"
#include "display/screen_size.h"
#include "display/ui_scale.h"
#include "gdi/png.h"
#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

namespace rt {

namespace {

// Plays the part of screen, clock and input devices so that a script can drive a program. The
// constructors lay the monitors out in one canvas and make the program's screen a view of the
// primary's part. wait() is the engine: it finishes a wait in progress first, then takes commands
// from the reader and gives them to run(), which delivers input to the host, does its work on the
// spot or sets a new wait. Errors met in run() are stored in the reader, where wait() finds them
// and ends the input.
Rect bounds_of(const std::vector<Rect>& monitors) {
    Rect all;
    for (const Rect& m : monitors) all = all.unite(m);
    return all;
}

}  // namespace

HeadlessDisplay::HeadlessDisplay(int width, int height, script::Reader script)
    : HeadlessDisplay(std::vector<Rect>{Rect{0, 0, width, height}}, std::move(script)) {}

// The list must hold at least one monitor, as front() is read without a check. Input counts from
// the primary's top left corner, and the pointer starts at the primary's centre: 400,300 for
// 800x600.
HeadlessDisplay::HeadlessDisplay(const std::vector<Rect>& monitors, script::Reader script)
    : m_desktop(bounds_of(monitors).width(), bounds_of(monitors).height(), 0),
      m_script(std::move(script)),
      m_input(bounds_of(monitors).offset(-monitors.front().left, -monitors.front().top),
              Point{monitors.front().width() / 2, monitors.front().height() / 2}) {
    const Rect all = bounds_of(monitors);
    const Rect& primary = monitors.front();
    // The view shares the desktop's pixels, so a snapshot needs no copy. With the primary 800x600
    // at 0,0 and a 640x480 monitor at -640,0, the desktop is 1440 wide and the view starts at row
    // 0, column 640; the desktop's stride steps over the other monitor.
    m_screen = Canvas::view(m_desktop.row(primary.top - all.top) + (primary.left - all.left), primary.width(),
                            primary.height(), m_desktop.stride());
    m_pointer_bounds = all.offset(-primary.left, -primary.top);
}

void HeadlessDisplay::present(std::span<const Rect> dirty) {
    ++m_present_stats.calls;
    for (const Rect& r : dirty) {
        ++m_present_stats.rects;
        const Rect on_screen = r.intersect(m_screen.bounds());
        // The empty test matters because a negative width would become a huge unsigned number. A
        // rectangle from 600,0 to 700,10 on a 640x480 screen adds 40 * 10 = 400.
        if (!on_screen.empty()) m_present_stats.pixels += uint64_t(on_screen.width()) * uint64_t(on_screen.height());
    }
}

bool HeadlessDisplay::wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) {
    while (true) {
        if (m_wait_until) {
            // A timer due before the wait ends is delivered at its own time;
            // the runtime then calls again and the wait goes on.
            if (deadline_ms && *deadline_ms < *m_wait_until) {
                // A deadline already past must not turn the clock back.
                m_now = std::max(m_now, *deadline_ms);
                return true;
            }
            // A timer due at exactly this time gets here too, as the test above is strict. With
            // the clock at 100, `wait 50` and a timer due at 120, one call stops at 120 and the
            // next at 150.
            m_now = *m_wait_until;
            m_wait_until.reset();
            // What falls due at the wait's end runs before the next command.
            return true;
        }
        if (m_end) return false;
        std::optional<script::Command> command = m_script.next();
        const bool gave_input = command && run(*command, host);
        // next() gives nothing both at the end and on a bad line, and run() may have recorded a
        // failure of its own, so failed() is asked first.
        if (m_script.failed())
            m_end = EndOfInput{SCRIPT_FAILED, m_script.failure()};
        else if (!command)
            m_end = EndOfInput{SCRIPT_ENDED, "script ended while the program is still running"};
        else if (gave_input)
            return true;
    }
}

bool HeadlessDisplay::run(const script::Command& command, DisplayHost& host) {
    std::vector<InputEvent> events;
    if (auto* w = std::get_if<script::Wait>(&command)) {
        const uint64_t room = std::numeric_limits<uint64_t>::max() - m_now;
        // Capped so that a huge wait stops at the largest clock value instead of wrapping round to
        // an earlier time. The loop in wait() picks up the new end within the same call.
        m_wait_until = m_now + std::min(w->ms, room);
        return false;
    } else if (auto* m = std::get_if<script::Move>(&command)) {
        m_input.move(*m, events);
    } else if (auto* b = std::get_if<script::Button>(&command)) {
        m_input.button(*b, events);
    } else if (auto* k = std::get_if<script::Key>(&command)) {
        m_input.key(*k, events);
    } else if (auto* t = std::get_if<script::Type>(&command)) {
        m_input.type(t->text, events);
    } else if (auto* f = std::get_if<script::Focus>(&command)) {
        InputEvent e;
        e.kind = f->in ? InputEvent::Kind::focus_in : InputEvent::Kind::focus_out;
        events.push_back(e);
    } else if (auto* p = std::get_if<script::Profile>(&command)) {
        if (!host.write_profile(p->section, p->key, p->value)) m_script.fail("cannot write control.ini");
        return false;
    } else if (auto* s = std::get_if<script::Snapshot>(&command)) {
        std::string why;
        if (!write_png(m_desktop, s->file, &why)) m_script.fail("cannot write '" + echo(s->file) + "': " + why);
        return false;
    } else if (auto* d = std::get_if<script::Dump>(&command)) {
        write_file(d->file, host.dump_state());
        return false;
    }
    for (const InputEvent& e : events) host.deliver(e);
    // The program handles this input until it is idle before the next
    // command is read.
    return true;
}

void HeadlessDisplay::write_file(const std::string& file, std::string_view data) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        m_script.fail("cannot write '" + echo(file) + "': " + std::strerror(errno));
        return;
    }
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose may change errno, so the write's own error is kept for the message.
    const int saved_errno = errno;
    // The file is closed even after a short write, and a failed close counts too, since buffered
    // bytes may be written only then.
    if (std::fclose(f) != 0 || !written)
        m_script.fail("cannot write '" + echo(file) + "': " + std::strerror(written ? errno : saved_errno));
}

std::unique_ptr<Display> make_headless_display(int width, int height, std::string script) {
    return std::make_unique<HeadlessDisplay>(width, height,
                                             script::Reader(std::make_unique<std::istringstream>(std::move(script))));
}

namespace {

// The screen's monitors as BRIVEL_MONITORS or BRIVEL_SCREEN give them (one
// 640x480 monitor when neither is set).
Result<std::vector<Rect>> monitors_from_environment() {
    // The monitor list wins over BRIVEL_SCREEN, and a bad list is an error, not a reason to fall
    // back on one monitor.
    if (const std::optional<std::string> list = environment::value(environment::MONITORS)) {
        std::optional<std::vector<Rect>> parsed = parse_monitors(*list);
        if (!parsed)
            return fail("BRIVEL_MONITORS must be monitors WxH+X+Y separated by commas, the primary first, not "
                        "overlapping, within " + std::to_string(MAX_SCREEN_SIDE) +
                        " on a side (e.g. 800x600+0+0,640x480+800+0), not '" + echo(*list) + "'");
        return std::move(*parsed);
    }
    ScreenSize size{640, 480};
    if (const std::optional<std::string> screen = environment::value(environment::SCREEN)) {
        std::optional<ScreenSize> parsed = parse_screen_size(*screen);
        if (!parsed)
            return fail("BRIVEL_SCREEN must be WxH, each side from 1 to " + std::to_string(MAX_SCREEN_SIDE) +
                        " (e.g. 640x480), not '" + echo(*screen) + "'");
        size = *parsed;
    }
    return std::vector<Rect>{Rect{0, 0, size.width, size.height}};
}

// The script BRIVEL_SCRIPT names: a file, "-" for standard input, or none
// (an empty script) when it is not set.
Result<script::Reader> script_from_environment() {
    const std::optional<std::string> path = environment::value(environment::SCRIPT);
    if (!path) return script::Reader(std::make_unique<std::istringstream>());
    if (*path == "-") return script::Reader(std::cin);
    auto file = std::make_unique<std::ifstream>(*path, std::ios::binary);
    if (!*file) return fail("BRIVEL_SCRIPT: cannot read '" + echo(*path) + "': " + std::strerror(errno));
    return script::Reader(std::move(file));
}

}  // namespace

std::unique_ptr<Display> open_headless_display(bool saver) {
    Result<std::vector<Rect>> monitors = monitors_from_environment();
    if (!monitors) {
        say(monitors.why());
        return nullptr;
    }
    if (const int scale = saver ? 1 : ui_scale_setting().value_or(1); scale > 1)
        for (Rect& m : *monitors) {
            // Edges are divided, not widths, so that neighbours still meet: at scale 2, monitors
            // from 0 to 801 and from 801 to 1441 become 0 to 400 and 400 to 720.
            m = Rect{m.left / scale, m.top / scale, m.right / scale, m.bottom / scale};
            // A monitor smaller than the scale would vanish, so it keeps one pixel.
            if (m.empty()) m = Rect{m.left, m.top, m.left + 1, m.top + 1};
        }
    Result<script::Reader> script = script_from_environment();
    if (!script) {
        say(script.why());
        return nullptr;
    }
    return std::make_unique<HeadlessDisplay>(*monitors, std::move(*script));
}

}  // namespace rt
