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
#include "display/sdl/screen_surface.h"
#include "display/sdl/sdl_display.h"
#include "display/sdl/sdl_keys.h"
#include "display/keys/key_text.h"

#include "kernel/us_keyboard.h"

#include <algorithm>
#include <array>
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
    // The session looks again at its grabs when that is due.
    if (const std::optional<uint64_t> wake = m_session->wake_at())
        deadline_ms = deadline_ms ? std::min(*deadline_ms, *wake) : *wake;
    // A session with input from sources besides SDL waits on them all.
    if (m_session->wait(deadline_ms)) {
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

void SdlDisplay::drain(DisplayHost& host) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(host, event);
    std::vector<InputEvent> input;
    m_session->receive(input);
    for (const InputEvent& in : input) deliver_received(host, in);
}

void SdlDisplay::deliver_received(DisplayHost& host, InputEvent in) {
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

void SdlDisplay::after_events(DisplayHost& host) {
    if (m_session->ended()) {
        InputEvent in;
        in.kind = InputEvent::Kind::end;
        host.deliver(in);
        return;
    }
    m_session->after_events(m_grab_renew_due);
    m_grab_renew_due = false;
    // The window system says no more about where the focus went.
    m_reconciling = false;
    release_held_back(host);
    m_session->after_focus();
    if (m_focus.lost) {
        m_focus.lost = false;
        if (!m_focus.window && m_focus.active) {
            m_focus.active = false;
            InputEvent in;
            in.kind = InputEvent::Kind::focus_out;
            host.deliver(in);
        }
    }
}

std::optional<Point> SdlDisplay::mouse_to_screen(Uint32 sdl_id, int x, int y) {
    const std::optional<Point> p = m_session->to_screen(sdl_id, x, y);
    if (!p) return std::nullopt;
    return clamp_to_screen(*p);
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
        return m_session->role(id) != WindowRole::none || m_focus.departed_lately(id);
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
    // Input that the session's own sources bring, or that is another
    // program's.
    if (!m_session->passes(event.type)) return;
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
            if (after_enter && m_session->came_up_under_pointer(event.motion.windowID) && event.motion.xrel == 0 &&
                event.motion.yrel == 0)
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
    const WindowRole role = m_session->role(event.windowID);
    if (role == WindowRole::none) return;  // a window that went away
    if (!m_session->passes(event)) return;
    const bool full = role == WindowRole::screen;
    // SDL lets go of the grabs when the window's focus changes.
    if (full) m_grab_renew_due = true;
    InputEvent in;
    switch (event.event) {
        // The surface is new, or what was on the screen was lost: the
        // composed screen, or the window's surface, still holds every
        // pixel, so it is shown whole again (screen_surface.h). A window of
        // the desktop is the session's to mend.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            if (!full) {
                m_session->desktop_window_event(host, event);
            } else if (ScreenSurface* surface = m_session->surface()) {
                if (event.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    surface->size_changed(host);
                else
                    surface->mark_lost();
            }
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (m_focus.window == event.windowID) {
                m_focus.window = 0;
                m_focus.lost = true;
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
            if (!full) m_session->desktop_window_event(host, event);
            return;
        case SDL_WINDOWEVENT_CLOSE:
            in.kind = InputEvent::Kind::quit;
            in.window = m_session->window_of(event.windowID);
            break;
        default:
            return;
    }
    host.deliver(in);
}

void SdlDisplay::focus_gained(DisplayHost& host, Uint32 sdl_id) {
    m_focus.window = sdl_id;
    if (!m_held_back.empty()) m_reconciling = true;
    if (!m_focus.active) {
        m_focus.active = true;
        InputEvent in;
        in.kind = InputEvent::Kind::focus_in;
        host.deliver(in);
    }
    // A window of the desktop's that the desktop chose is activated.
    m_session->focus_gained(host, sdl_id);
}

}  // namespace rt
