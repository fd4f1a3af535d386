// Waiting for SDL's events and turning them into the runtime's inputs.
//
// The program sleeps in SDL_WaitEventTimeout until its next timer is due,
// so that it costs nothing between ticks; whatever wakes it, everything
// queued is then handed over before the runtime looks at its timers again.
//
// Mouse positions are reported relative to the window the pointer is over
// (or that holds the capture) and become screen coordinates by that
// window's place. The focus passes between the program's windows without
// the application losing it: only when, after all the events at hand, no
// window of ours holds the focus any more has the application lost it to
// another program. A window of ours that the desktop gives the focus, not
// being the active one, is activated, as a click on it would.
#include "display/sdl/sdl_display.h"
#include "display/sdl/sdl_keys.h"
#include "display/sdl/sdl_text.h"

#include "kernel/us_keyboard.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <string>

namespace rt {
namespace {

std::optional<MouseButton> button_of(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::middle;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool SdlDisplay::wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) {
    SDL_Event event;
    int got;
    // A grab that is refused is asked for again when its retry is due.
    if (const std::optional<uint64_t> retry = m_input_grab.retry_at())
        deadline_ms = deadline_ms ? std::min(*deadline_ms, *retry) : *retry;
    if (m_guard && m_guard->active()) {
        if (const std::optional<uint64_t> check = m_guard->check_at())
            deadline_ms = deadline_ms ? std::min(*deadline_ms, *check) : *check;
        wait_guarded(deadline_ms);
        drain(host);
        after_events(host);
        return true;
    }
    if (deadline_ms) {
        const uint64_t now = now_ms();
        if (*deadline_ms <= now) {
            poll(host);
            return true;
        }
        got = SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint64_t>(*deadline_ms - now, INT_MAX)));
    } else {
        got = SDL_WaitEvent(&event);
        // SDL_WaitEvent only fails when the event system is gone; pausing
        // keeps the runtime's loop from turning into a busy one then.
        if (!got) SDL_Delay(100);
    }
    if (got) handle(host, event);
    drain(host);
    after_events(host);
    return true;
}

void SdlDisplay::poll(DisplayHost& host) {
    drain(host);
    after_events(host);
}

void SdlDisplay::wait_guarded(std::optional<uint64_t> deadline_ms) {
    // SDL's waiting knows only its own connection: the two connections are
    // waited on together, once neither has anything read already.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || m_guard->queued()) return;
    int timeout = -1;
    if (deadline_ms) {
        const uint64_t now = now_ms();
        if (*deadline_ms <= now) return;
        timeout = static_cast<int>(std::min<uint64_t>(*deadline_ms - now, INT_MAX));
    }
    // A descriptor of -1 is passed over.
    std::array<pollfd, 4> fds{{{m_guard->fd(), POLLIN, 0},
                               {m_terminate_fd, POLLIN, 0},
                               {m_sdl_fd, POLLIN, 0},
                               {m_locker ? m_locker->fd() : -1, POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) SDL_Delay(10);
}

void SdlDisplay::drain(DisplayHost& host) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(host, event);
    if (m_guard && m_guard->active()) {
        std::vector<InputEvent> input;
        m_guard->dispatch(input, now_ms());
        // A locker's records, as the guard's own grabs would bring them.
        if (m_locker) m_locker->receive(*m_guard, input);
        for (const InputEvent& in : input) deliver_guarded(host, in);
    }
}

void SdlDisplay::deliver_guarded(DisplayHost& host, InputEvent in) {
    switch (in.kind) {
        case InputEvent::Kind::mouse_move:
        case InputEvent::Kind::button_down:
        case InputEvent::Kind::button_up: {
            // Over any monitor the cover covers, not only the screen's.
            const Rect bounds = pointer_bounds();
            const Point p{std::clamp(in.x, bounds.left, bounds.right - 1),
                          std::clamp(in.y, bounds.top, bounds.bottom - 1)};
            if (in.kind == InputEvent::Kind::mouse_move && p == m_pointer) return;
            m_pointer = p;
            in.x = p.x;
            in.y = p.y;
            break;
        }
        default:
            break;
    }
    host.deliver(in);
}

bool SdlDisplay::guarded_input(Uint32 type) const {
    if (!m_guard) return false;
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return m_guard->keyboard_held();
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return m_guard->pointer_held();
        default:
            return false;
    }
}

void SdlDisplay::after_events(DisplayHost& host) {
    if (m_embedded && host_ended()) {
        InputEvent in;
        in.kind = InputEvent::Kind::end;
        host.deliver(in);
        return;
    }
    const std::optional<uint64_t> retry = m_input_grab.retry_at();
    if (m_grab_renew_due || (retry && *retry <= now_ms())) m_input_grab.renew(now_ms());
    if (m_guard && m_guard->active()) {
        const std::optional<uint64_t> check = m_guard->check_at();
        if (m_grab_renew_due || (check && *check <= now_ms())) m_guard->check(now_ms());
    }
    m_grab_renew_due = false;
    if (m_embedded && m_guard && m_guard->take_exposed()) m_whole_due = true;
    if (m_whole_due) present_whole();
    for (Native& n : m_natives)
        if (n.window && n.whole_due) n.whole_due = SDL_UpdateWindowSurface(n.window.get()) != 0;
    // The window system says no more about where the focus went.
    m_reconciling = false;
    release_held_back(host);
    if (m_restack_due && m_presentation == Presentation::windows) {
        restack();
        if (m_active) focus_active(m_active_window, m_natives);
    }
    if (m_focus_lost) {
        m_focus_lost = false;
        if (!m_focus && m_active) {
            m_active = false;
            InputEvent in;
            in.kind = InputEvent::Kind::focus_out;
            host.deliver(in);
        }
    }
}

std::optional<Point> SdlDisplay::mouse_to_screen(Uint32 sdl_id, int x, int y) {
    if (m_window && SDL_GetWindowID(m_window.get()) == sdl_id) return clamp_to_screen({x, y});
    Native* n = native_by_sdl_id(sdl_id);
    if (!n) return std::nullopt;
    Point origin{n->rect.left, n->rect.top};
    if (!n->stale.empty()) {
        origin = n->stale.front().origin;
        if (--n->stale.front().events == 0) n->stale.pop_front();
    }
    return clamp_to_screen({origin.x + x, origin.y + y});
}

bool SdlDisplay::releases_before_focus_loss() {
    // SDL queues the releases it makes up right before the focus loss.
    std::array<SDL_Event, 32> ahead;
    const int n =
        SDL_PeepEvents(ahead.data(), static_cast<int>(ahead.size()), SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < n; ++i) {
        const SDL_Event& e = ahead[static_cast<size_t>(i)];
        if (e.type == SDL_KEYUP) continue;
        if (e.type != SDL_WINDOWEVENT || e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
        const Uint32 id = e.window.windowID;
        return ours(id) || std::find(m_departed.begin(), m_departed.end(), id) != m_departed.end();
    }
    return false;
}

bool SdlDisplay::leaving(Uint32 sdl_id) {
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_WINDOWEVENT && next.window.event == SDL_WINDOWEVENT_LEAVE && next.window.windowID == sdl_id;
}

bool SdlDisplay::take_back(SDL_Scancode code) {
    const auto it =
        std::find_if(m_held_back.begin(), m_held_back.end(), [&](const HeldBack& h) { return h.code == code; });
    if (it == m_held_back.end()) return false;
    m_held_back.erase(it);
    return true;
}

void SdlDisplay::release_held_back(DisplayHost& host) {
    for (const HeldBack& h : m_held_back) {
        InputEvent in;
        in.kind = InputEvent::Kind::key_up;
        in.vk = h.vk;
        host.deliver(in);
    }
    m_held_back.clear();
}

void SdlDisplay::handle(DisplayHost& host, const SDL_Event& event) {
    const bool after_enter = m_entered;
    m_entered = false;
    if (guarded_input(event.type)) return;
    // In a host's window only what was shown matters: the input is the
    // host's.
    if (m_embedded && event.type != SDL_WINDOWEVENT) return;
    if (m_reconciling) {
        // A key still held, pressed again for the window that gained the
        // focus: the program has it down already.
        if (event.type == SDL_KEYDOWN && !event.key.repeat && take_back(event.key.keysym.scancode)) return;
        // Keys that were not pressed again came up while the focus moved.
        m_reconciling = false;
        release_held_back(host);
    }
    InputEvent in;
    switch (event.type) {
        case SDL_KEYDOWN:
            handle_key_down(host, event.key);
            return;
        case SDL_KEYUP:
            in.kind = InputEvent::Kind::key_up;
            in.vk = vk_from_sdl_key(event.key.keysym);
            if (releases_before_focus_loss()) {
                m_held_back.push_back({event.key.keysym.scancode, in.vk});
                return;
            }
            break;
        case SDL_MOUSEMOTION: {
            const std::optional<Point> p = mouse_to_screen(event.motion.windowID, event.motion.x, event.motion.y);
            // The pointer left the window (or the window moved away from
            // under it): SDL reports the crossing as a movement to the
            // nearest point inside, which is not where the pointer is.
            if (!p || leaving(event.motion.windowID)) return;
            // The full-screen window came up under the pointer: SDL reports
            // the pointer's place in it, as the window had it while a window
            // manager was still placing it. The pointer did not move.
            if (after_enter && m_window && !m_fixed && event.motion.windowID == SDL_GetWindowID(m_window.get()) &&
                event.motion.xrel == 0 && event.motion.yrel == 0)
                return;
            in.kind = InputEvent::Kind::mouse_move;
            m_pointer = *p;
            in.x = p->x;
            in.y = p->y;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A release outside every window of ours still ends the press.
            const std::optional<Point> p = mouse_to_screen(event.button.windowID, event.button.x, event.button.y);
            const std::optional<MouseButton> button = button_of(event.button.button);
            if (!button) return;
            in.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
            in.button = *button;
            if (p) m_pointer = *p;
            in.x = m_pointer.x;
            in.y = m_pointer.y;
            break;
        }
        case SDL_WINDOWEVENT:
            handle_window_event(host, event.window);
            return;
        // Text that no key down claimed, from an input method: each
        // character comes with a key of its own that names no key.
        case SDL_TEXTINPUT:
            deliver_text(host, cp1252_chars(event.text.text));
            return;
        // SDL_QUIT needs no answer: a window's close comes as a window
        // event, and the signals keep their usual meaning.
        default:
            return;
    }
    host.deliver(in);
}

void SdlDisplay::handle_key_down(DisplayHost& host, const SDL_KeyboardEvent& key) {
    InputEvent in;
    in.kind = InputEvent::Kind::key_down;
    in.vk = vk_from_sdl_key(key.keysym);
    in.repeat = key.repeat != 0;
    // SDL queues the text of a key right behind its key down, from the
    // same window-system event.
    SDL_Event next;
    std::string text;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT &&
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
        text = cp1252_chars(next.text.text);
    if (const std::optional<uint8_t> control = control_char_for_key(in.vk, key.keysym.mod)) {
        in.ch = *control;
        text.clear();
    } else if (!text.empty()) {
        in.ch = static_cast<uint8_t>(text[0]);
        text.erase(0, 1);
    }
    host.deliver(in);
    // A dead key that did not combine gives two characters with one key.
    deliver_text(host, text);
}

void SdlDisplay::deliver_text(DisplayHost& host, std::string_view chars) {
    for (const char c : chars) {
        InputEvent in;
        in.kind = InputEvent::Kind::key_down;
        in.vk = VK_NEUTRAL_CHAR;
        in.ch = static_cast<uint8_t>(c);
        host.deliver(in);
        in.kind = InputEvent::Kind::key_up;
        in.ch = 0;
        host.deliver(in);
    }
}

void SdlDisplay::handle_window_event(DisplayHost& host, const SDL_WindowEvent& event) {
    const bool full = m_window && SDL_GetWindowID(m_window.get()) == event.windowID;
    Native* n = full ? nullptr : native_by_sdl_id(event.windowID);
    if (!full && !n) return;  // a window that went away
    if (m_embedded && event.event != SDL_WINDOWEVENT_EXPOSED && event.event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
    // While the guard holds the keyboard, a change of the X focus (another
    // program setting it) takes nothing from the program: no key goes
    // anywhere else.
    if (full && m_guard && m_guard->keyboard_held() &&
        (event.event == SDL_WINDOWEVENT_FOCUS_LOST || event.event == SDL_WINDOWEVENT_FOCUS_GAINED))
        return;
    // SDL lets go of the grabs when the window's focus changes.
    if (full) m_grab_renew_due = true;
    InputEvent in;
    switch (event.event) {
        // The surface is new, or what was on the screen was lost: the
        // canvas, or the window's surface, still holds every pixel, so it
        // is shown whole again. A window of the desktop that the desktop
        // gave another size has lost its surface; the runtime presents
        // everything again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (full) {
                // A window surface that is the canvas was made anew, empty.
                if (m_surface) {
                    host.screen_will_change();
                    if (bind_surface()) host.invalidate_screen();
                }
                m_whole_due = true;
            } else if (event.data1 != n->rect.width() || event.data2 != n->rect.height()) {
                host.invalidate_screen();
            }
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            if (full)
                m_whole_due = true;
            else
                n->whole_due = true;
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (m_focus == event.windowID) {
                m_focus = 0;
                m_focus_lost = true;
            }
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focus_gained(host, event.windowID);
            return;
        case SDL_WINDOWEVENT_ENTER:
            m_entered = full;
            return;
        // A window manager that leaves the focus to the program offers it.
        case SDL_WINDOWEVENT_TAKE_FOCUS:
            if (n) SDL_SetWindowInputFocus(n->window.get());
            return;
        case SDL_WINDOWEVENT_CLOSE:
            in.kind = InputEvent::Kind::quit;
            in.window = n ? n->id : 0;
            break;
        default:
            return;
    }
    host.deliver(in);
}

void SdlDisplay::focus_gained(DisplayHost& host, Uint32 sdl_id) {
    const bool expected = expected_focus(sdl_id);
    m_focus = sdl_id;
    if (!m_held_back.empty()) m_reconciling = true;
    // SDL lets go of the mouse capture when the focus moves.
    if (m_capture && m_presentation == Presentation::windows) SDL_CaptureMouse(SDL_TRUE);
    if (!m_active) {
        m_active = true;
        InputEvent in;
        in.kind = InputEvent::Kind::focus_in;
        host.deliver(in);
    }
    const Native* n = native_by_sdl_id(sdl_id);
    if (!n || n->popup || expected) return;
    // The desktop chose this window, and may have raised it over the
    // program's own stacking.
    if (n->id != m_active_window) {
        InputEvent in;
        in.kind = InputEvent::Kind::activate;
        in.window = n->id;
        host.deliver(in);
    }
    if (m_natives.empty() || m_natives.front().sdl_id != sdl_id) m_restack_due = true;
}

}  // namespace rt
