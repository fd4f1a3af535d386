// The display's X11 guard over brivel_x11's (see x11_guard.h).
#include "display/sdl/x11_guard.h"

#include "x11/guard.h"

#include "kernel/say.h"

namespace rt {
namespace {

// A record of the guard's grabs as a locker forwards one (kernel/lock_wire.h),
// for the one decoder of both.
lock::InputMessage message_of(const x11::InputRecord& r) {
    using Kind = x11::InputRecord::Kind;
    lock::InputMessage m;
    switch (r.kind) {
        case Kind::key_press:
            m.kind = lock::Input::key_press;
            break;
        case Kind::key_release:
            m.kind = lock::Input::key_release;
            break;
        case Kind::button_press:
            m.kind = lock::Input::button_press;
            break;
        case Kind::button_release:
            m.kind = lock::Input::button_release;
            break;
        case Kind::motion:
            m.kind = lock::Input::motion;
            break;
    }
    m.button = static_cast<uint8_t>(r.button);
    m.keycode = static_cast<uint16_t>(r.keycode);
    m.state = r.state;
    m.x = r.x;
    m.y = r.y;
    // X timestamps are 32-bit milliseconds, so nothing is lost here though Xlib carries them in an
    // unsigned long.
    m.time = static_cast<uint32_t>(r.time);
    return m;
}

// What another program did, in words.
std::string change_text(x11::CoverKeeper::Change change, const x11::Box& screen, const std::string& rival) {
    using Change = x11::CoverKeeper::Change;
    switch (change) {
        case Change::unmapped:
            return "another program hid the saver's window; it is shown again";
        case Change::moved:
            return "another program moved the saver's window; it is back in place";
        case Change::resized:
            return "another program resized the saver's window; it covers the screen again";
        case Change::covered:
            return "another window came over the saver's window; the saver's is on top again";
        case Change::screen:
            return "the screen changed to " + std::to_string(screen.width) + "x" + std::to_string(screen.height) +
                   "; the saver covers it whole";
        case Change::gave_way:
            return "another program's window " + rival +
                   " keeps coming over the saver's window; the saver's stays beneath it until it goes";
    }
    // Reached only by a value outside the enumerators; as the switch has no default, a compiler
    // can warn of a new kind left without words.
    return {};
}

}  // namespace

// The reports capture a plain pointer to the heap object, which stays good when the unique_ptr is
// handed to the caller. The report of a change reads m_x, which is set only once x11::Guard::open
// has returned, so none may come from within that call.
std::unique_ptr<X11Guard> X11Guard::open() {
    std::unique_ptr<X11Guard> guard(new X11Guard());
    X11Guard* self = guard.get();
    guard->m_x = x11::Guard::open(x11::Guard::Reports{
        .grabs = [self](const char* keyboard, const char* pointer,
                        uint64_t now_ms) { self->m_report.note(keyboard, pointer, now_ms); },
        .changed = [self](x11::CoverKeeper::Change change,
                          const x11::Box& screen) {
            self->tell(static_cast<unsigned>(change), change_text(change, screen, self->m_x->rival_label()));
        },
    });
    // Past this point m_x is never null, which is why the other methods use it unchecked.
    if (!guard->m_x) return nullptr;
    return guard;
}

X11Guard::X11Guard()
    : m_input([this](unsigned keycode, unsigned state, bool press, unsigned long time) {
          return key(keycode, state, press, time);
      }) {}

// Defined here, where x11::Guard is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
X11Guard::~X11Guard() = default;

Rect X11Guard::screen() const {
    const x11::Box b = m_x->screen();
    // A box has a corner and a size, a Rect has edges: a box of 1280x1024 at 1920,0 becomes left
    // 1920, top 0, right 3200, bottom 1024.
    return Rect{b.x, b.y, b.x + b.width, b.y + b.height};
}

int X11Guard::fd() const {
    return m_x->fd();
}

bool X11Guard::queued() {
    return m_x->queued();
}

bool X11Guard::active() const {
    return m_x->window() != 0;
}

void X11Guard::guard(unsigned long window, bool cover, const Rect& place, uint64_t now_ms) {
    // Naming the window already guarded changes nothing, whatever `cover` or `place` say: the held
    // keys and the grab report carry on.
    if (window == m_x->window()) return;
    // A key held down when the hold moves may be released unseen; left in the record, its next
    // press would count as a repeat.
    m_input.clear();
    // Comes before the new hold is taken, so that a grab result reported during that call is not
    // wiped.
    m_report.reset(now_ms);
    m_x->guard(window, cover, x11::Box{place.left, place.top, place.width(), place.height()}, now_ms);
}

void X11Guard::watch(unsigned long window) {
    m_x->watch(window);
}

bool X11Guard::window_gone() const {
    return m_x->window_gone();
}

bool X11Guard::take_exposed() {
    return m_x->take_exposed();
}

std::optional<Rect> X11Guard::window_size(unsigned long window) {
    const std::optional<x11::Box> b = m_x->window_size(window);
    if (!b) return std::nullopt;
    return Rect{0, 0, b->width, b->height};
}

std::optional<Point> X11Guard::window_origin(unsigned long window) {
    const std::optional<x11::Corner> c = m_x->window_origin(window);
    if (!c) return std::nullopt;
    return Point{c->x, c->y};
}

XKey X11Guard::key(unsigned keycode, unsigned state, bool press, unsigned long time) {
    const x11::KeySymbols s = m_x->key_symbols(keycode, state, press, time);
    return x_key(s.first, s.second, s.selected, s.text, KeyModifiers{.shift = s.shift, .ctrl = s.control, .alt = s.alt},
                 press);
}

bool X11Guard::keys_break_grabs() {
    return m_x->keys_break_grabs();
}
bool X11Guard::inside_wayland() {
    return m_x->inside_wayland();
}

void X11Guard::stop() {
    m_x->stop();
}

std::optional<uint64_t> X11Guard::check_at() const {
    return m_x->check_at();
}

void X11Guard::check(uint64_t now_ms) {
    m_x->check(now_ms);
}

void X11Guard::dispatch(std::vector<InputEvent>& input, uint64_t now_ms) {
    // Each record is decoded as it is read and appended, so `input` keeps the order of the
    // records.
    m_x->read([&](const x11::InputRecord& r) { m_input.add(message_of(r), input); }, now_ms);
}

void X11Guard::tell(unsigned kind, const std::string& text) {
    // One bit for each kind: kind 3 gives 8, and a second change of kind 3 finds that bit set and
    // stays silent, even if its text differs. A kind must stay below the bit width of unsigned.
    const unsigned bit = 1u << kind;
    if (m_told & bit) return;
    m_told |= bit;
    say(text);
}

}  // namespace rt
