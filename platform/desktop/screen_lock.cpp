// The two covers and the grabs (see screen_lock.h).
#include "desktop/screen_lock.h"

#include "x11/error_trap.h"

#include <array>

#include <X11/Xlib.h>

namespace rt::desktop {
namespace {

constexpr std::chrono::milliseconds RETRY{10};
// How often the grabs are taken again when nothing asked for it: a server
// that lets a key combination break every grab (grab:break_actions) drops
// them without telling.
constexpr std::chrono::milliseconds CHECK_EVERY{100};
// A grab that another program holds: asked for again every RETRY for the
// first GRAB_QUICK (a program that grabbed for a moment, a menu that
// closes, has let go by then), then every GRAB_RETRY, and at once at an
// ungrab or a window going that the server tells of. Another locker that
// holds them for as long as it runs costs four round trips a second, not a
// hundred.
constexpr std::chrono::milliseconds GRAB_QUICK{100};
constexpr std::chrono::milliseconds GRAB_RETRY{250};

}  // namespace

ScreenLock::ScreenLock(std::string display, Say say, Input input)
    : m_display(std::move(display)), m_say(std::move(say)), m_input(std::move(input)) {
    m_hooks.repaired = [this](unsigned what, const std::string& text) {
        // Each kind of repair is one bit in m_told, so it is reported once per show() however
        // often it recurs.
        if (m_told & what) return;
        m_told |= what;
        m_say(text);
    };
    m_hooks.input = [this](const XEvent& event) { forward(event); };
    m_hooks.other = [this](const LockCover& cover) -> unsigned long {
        // A cover whose connection is lost is passed over, since its window can no longer be
        // relied on; 0 says there is no other.
        for (const auto& other : m_covers)
            if (other && other.get() != &cover && !other->lost()) return other->window();
        return 0;
    };
}

ScreenLock::~ScreenLock() {
    hide();
}

bool ScreenLock::show() {
    if (m_shown) return true;
    m_shown = true;
    m_told = 0;
    m_top = 0;
    m_holder = 0;
    m_line.clear();
    m_covers[0] = LockCover::open(m_display, 0, m_hooks);
    // The second cover is given the first one's window to go beneath, or 0 if the first could not
    // be made.
    m_covers[1] = LockCover::open(m_display, m_covers[0] ? m_covers[0]->window() : 0, m_hooks);
    if (!m_covers[0] && !m_covers[1]) {
        m_shown = false;
        return false;
    }
    if (!m_covers[0]) {
        // m_top and m_holder are both 0 here, so a lone cover has to sit in slot 0; the empty slot
        // 1 is filled at the retry.
        std::swap(m_covers[0], m_covers[1]);
        m_retry_at = Clock::now() + RETRY;
    }
    take_grabs();
    return true;
}

void ScreenLock::hide() {
    if (!m_shown) return;
    for (auto& cover : m_covers) cover.reset();
    m_shown = false;
    m_retry_at.reset();
    m_check_at.reset();
    m_grab_retry_at.reset();
    m_refused_since.reset();
    m_rivalry.end();
    m_window_lost = false;
}

std::vector<int> ScreenLock::fds() const {
    std::vector<int> fds;
    for (const auto& cover : m_covers)
        if (cover) fds.push_back(cover->fd());
    return fds;
}

void ScreenLock::take_grabs() {
    LockCover* holder = m_covers[m_holder].get();
    if (!holder) {
        m_holder = 1 - m_holder;
        holder = m_covers[m_holder].get();
    }
    if (!holder) return;
    const Clock::time_point now = Clock::now();
    if (holder->grab()) {
        if (m_refused_since && (m_told & cover_kind::GRABS_HELD))
            m_say("the keyboard and the pointer are the watcher's now");
        m_refused_since.reset();
        m_grab_retry_at.reset();
        return;
    }
    if (!m_refused_since) m_refused_since = now;
    const bool lasting = now - *m_refused_since >= GRAB_QUICK;
    if (lasting && !(m_told & cover_kind::GRABS_HELD)) {
        m_told |= cover_kind::GRABS_HELD;
        const x11::GrabAnswer a = holder->grab_answer();
        const char* what = a.keyboard != GrabSuccess && a.pointer != GrabSuccess ? "the keyboard and the pointer"
                           : a.keyboard != GrabSuccess                            ? "the keyboard"
                                                                                  : "the pointer";
        m_say(std::string("another program holds ") + what + "; the watcher takes " +
              (a.keyboard != GrabSuccess && a.pointer != GrabSuccess ? "them" : "it") + " as soon as it lets go");
    }
    m_grab_retry_at = now + (lasting ? std::chrono::milliseconds(GRAB_RETRY) : RETRY);
}

bool ScreenLock::grabbed() const {
    const LockCover* holder = m_covers[m_holder].get();
    return holder && holder->grab_answer().both();
}

void ScreenLock::dispatch() {
    // What a round trip of the repairs read in waits in the queues, where
    // poll() would not see it.
    for (int round = 0; round < 8 && m_shown; ++round) {
        // Rounds go on while a cover still has events queued, but eight at most, so that a steady
        // stream of events cannot hold the caller here.
        dispatch_once();
        bool queued = false;
        for (const auto& cover : m_covers)
            if (cover && cover->queued()) queued = true;
        if (!queued) break;
    }
}

void ScreenLock::dispatch_once() {
    bool restack_wanted = false, lost = false, ungrab = false;
    for (int i = 0; i < 2; ++i) {
        LockCover* cover = m_covers[i].get();
        if (!cover) continue;
        const unsigned long window = cover->window();
        if (cover->dispatch()) restack_wanted = true;
        if (cover->take_ungrab_seen()) ungrab = true;
        if (cover->take_saver_window_lost()) m_window_lost = true;
        if (cover->lost()) lost = true;
        // The top cover made again went beneath the other, which is the
        // top one now.
        if (cover->window() != window && i == m_top && m_covers[1 - i]) m_top = 1 - i;
    }
    if (lost) {
        if (!(m_told & cover_kind::KILLED)) {
            m_told |= cover_kind::KILLED;
            m_say("another program cut one of the watcher's connections to the X server; its cover is made again");
        }
        for (int i = 0; i < 2; ++i) {
            if (!m_covers[i] || !m_covers[i]->lost()) continue;
            if (i == m_top && m_covers[i]->saver_window()) m_window_lost = true;
            m_covers[i].reset();
            if (i == m_top) m_top = 1 - i;
        }
        // The one left takes the grabs at once, then the other comes back.
        take_grabs();
        reopen();
        restack_wanted = true;
    }
    if (restack_wanted) restack();
    // Another program let go of a grab, or a window of its went: a grab it
    // held is had at once.
    if ((ungrab || restack_wanted) && m_refused_since) take_grabs();
}

void ScreenLock::reopen() {
    for (int i = 0; i < 2; ++i) {
        if (m_covers[i]) continue;
        const LockCover* other = m_covers[1 - i].get();
        m_covers[i] = LockCover::open(m_display, other ? other->window() : 0, m_hooks);
        // Refused for now: the slot stays empty until on_time() tries again, and the loop still
        // looks at the other slot.
        if (!m_covers[i]) {
            m_retry_at = Clock::now() + RETRY;
            continue;
        }
        // A cover opened alone is the top one. One opened beside another lies beneath it, so if
        // this slot counted as the top, the other slot takes over.
        if (!other) m_top = i;
        else if (i == m_top) m_top = 1 - i;
        if (!m_line.empty() && i == m_top) m_covers[i]->set_line(m_line);
    }
    take_grabs();
}

void ScreenLock::restack() {
    LockCover* upper = top();
    LockCover* lower = m_covers[1 - m_top].get();
    if (!upper) std::swap(upper, lower);
    if (!upper) return;
    const std::array<unsigned long, 2> own{upper->window(), lower ? lower->window() : 0};
    const x11::Stacking s = x11::stacking(upper->display(), own, m_rivalry.rival());
    if (m_rivalry.yielding()) {
        if (s.rival_over) {
            // Beneath the rival, which covers the screen meanwhile: the
            // covers stay mapped there, the lower one beneath the other.
            if (!s.in_order && lower) lower->place_beneath(upper->window());
            return;
        }
        // The rival went: the covers are raised again, the keyboard and the
        // pointer taken if it held them, and a fight is counted anew.
        m_rivalry.end();
        take_grabs();
    }
    if (s.in_place) return;
    if (s.over && !m_rivalry.raise_over(s.over, Clock::now())) {
        if (!(m_told & cover_kind::RIVAL)) {
            m_told |= cover_kind::RIVAL;
            m_say("another program's window " + x11::window_label(upper->display(), s.over) +
                  " keeps coming over the watcher's cover; the cover stays beneath it until it goes");
        }
        if (!s.in_order && lower) lower->place_beneath(upper->window());
        return;
    }
    m_hooks.repaired(cover_kind::COVERED, "another window came over the watcher's cover; the cover is raised again");
    // The top one first, then the other beneath it: raising the lower one
    // first would hide the saver's window for a moment, and the saver would
    // have to draw its picture again.
    if (!s.on_top) upper->raise();
    if (lower) lower->place_beneath(upper->window());
}

void ScreenLock::on_time(Clock::time_point now) {
    if (m_shown && (!m_check_at || *m_check_at <= now)) {
        m_check_at = now + CHECK_EVERY;
        // Held grabs confirmed; refused ones have a timer of their own.
        LockCover* holder = m_covers[m_holder].get();
        if (holder && !m_refused_since) {
            holder->forget_grabs();
            take_grabs();
        }
    }
    if (m_grab_retry_at && *m_grab_retry_at <= now) {
        m_grab_retry_at.reset();
        take_grabs();
    }
    if (!m_retry_at || *m_retry_at > now) return;
    m_retry_at.reset();
    if (!m_covers[0] || !m_covers[1]) reopen();
    take_grabs();
}

std::optional<ScreenLock::Clock::time_point> ScreenLock::deadline() const {
    if (!m_shown) return std::nullopt;
    std::optional<Clock::time_point> first;
    for (const auto& at : {m_retry_at, m_check_at, m_grab_retry_at})
        if (at && (!first || *at < *first)) first = at;
    return first;
}

bool ScreenLock::prepare_saver(SaverStart& start) {
    m_window_lost = false;
    const unsigned long window = top() ? top()->make_saver_window() : 0;
    if (!window) return false;
    start.window = window;
    return true;
}

void ScreenLock::drop_saver() {
    for (auto& cover : m_covers)
        if (cover) cover->drop_saver_window();
}

bool ScreenLock::saver_place_lost() {
    const bool lost = m_window_lost;
    m_window_lost = false;
    return lost;
}

void ScreenLock::set_line(const std::string& line) {
    // Kept so that reopen() can put the line on a new cover that becomes the top.
    m_line = line;
    if (top()) top()->set_line(line);
}

namespace {

// What key, button and motion events have alike, relative to `at`.
template <class Event>
void fill(lock::InputMessage& m, const Event& e, const x11::Box& at) {
    m.state = e.state;
    // Root coordinates are used because they do not depend on which window got the event: with the
    // saver's box at x 1920, a pointer at 2000 is sent as 80. Outside the box the result may be
    // negative.
    m.x = e.x_root - at.x;
    m.y = e.y_root - at.y;
    m.time = static_cast<uint32_t>(e.time);
}

}  // namespace

void ScreenLock::forward(const XEvent& event) {
    const LockCover* upper = top();
    const x11::Box at = upper ? upper->saver_box() : x11::Box{};
    lock::InputMessage m;
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
            m.kind = event.type == KeyPress ? lock::Input::key_press : lock::Input::key_release;
            m.keycode = static_cast<uint16_t>(event.xkey.keycode);
            fill(m, event.xkey, at);
            break;
        case ButtonPress:
        case ButtonRelease:
            m.kind = event.type == ButtonPress ? lock::Input::button_press : lock::Input::button_release;
            m.button = static_cast<uint8_t>(event.xbutton.button);
            fill(m, event.xbutton, at);
            break;
        case MotionNotify:
            m.kind = lock::Input::motion;
            fill(m, event.xmotion, at);
            break;
        default:
            // Other event types have no record on the channel and are dropped.
            return;
    }
    if (m_input) m_input(m);
}

}  // namespace rt::desktop
