// Waiting for SDL's events and turning them into the runtime's inputs.
//
// The program sleeps in SDL_WaitEventTimeout until its next timer is due,
// so that it costs nothing between ticks; whatever wakes it, everything
// queued is then handed over before the runtime looks at its timers again.
#include "display/sdl/sdl_display.h"
#include "display/sdl/sdl_keys.h"
#include "display/sdl/sdl_text.h"

#include "display/headless/keyboard.h"

#include <algorithm>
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
    after_events();
    return true;
}

void SdlDisplay::poll(DisplayHost& host) {
    drain(host);
    after_events();
}

void SdlDisplay::drain(DisplayHost& host) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(host, event);
}

void SdlDisplay::after_events() {
    if (m_whole_due) present_whole();
}

void SdlDisplay::handle(DisplayHost& host, const SDL_Event& event) {
    InputEvent in;
    switch (event.type) {
        case SDL_KEYDOWN:
            handle_key_down(host, event.key);
            return;
        case SDL_KEYUP:
            in.kind = InputEvent::Kind::key_up;
            in.vk = vk_from_sdl_key(event.key.keysym);
            break;
        case SDL_MOUSEMOTION: {
            in.kind = InputEvent::Kind::mouse_move;
            const Point p = to_screen(event.motion.x, event.motion.y);
            in.x = p.x;
            in.y = p.y;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const std::optional<MouseButton> button = button_of(event.button.button);
            if (!button) return;
            in.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
            in.button = *button;
            const Point p = to_screen(event.button.x, event.button.y);
            in.x = p.x;
            in.y = p.y;
            break;
        }
        case SDL_WINDOWEVENT:
            handle_window_event(host, event.window);
            return;
        case SDL_QUIT:
            in.kind = InputEvent::Kind::quit;
            break;
        // Text that no key down claimed, from an input method: each
        // character comes with a key of its own that names no key.
        case SDL_TEXTINPUT:
            deliver_text(host, cp1252_chars(event.text.text));
            return;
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
    InputEvent in;
    switch (event.event) {
        // The surface is new, or what was on the screen was lost: the
        // canvas still holds every pixel, so it is shown whole again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
            m_whole_due = true;
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!m_active) return;
            m_active = false;
            in.kind = InputEvent::Kind::focus_out;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (m_active) return;
            m_active = true;
            in.kind = InputEvent::Kind::focus_in;
            break;
        default:
            return;
    }
    host.deliver(in);
}

}  // namespace rt
