// How each pointer and keyboard command becomes events. Modifiers of a
// chord go down in order before its key and come up in reverse after it;
// only the modifiers that the command itself pressed are released, so a
// Shift held with `keydown` stays held.
#include "display/headless/script_input.h"

#include <windows.h>

#include <algorithm>

namespace rt {

ScriptInput::ScriptInput(int screen_width, int screen_height)
    : ScriptInput(Rect{0, 0, screen_width, screen_height}, Point{screen_width / 2, screen_height / 2}) {}

ScriptInput::ScriptInput(const Rect& bounds, Point start) : m_bounds(bounds), m_pointer(start) {}

// right and bottom lie just outside the bounds, so on a 640-wide screen x = 700 becomes 639. The
// std::max keeps the upper limit from falling below the lower one when the bounds are empty, which
// std::clamp does not allow.
void ScriptInput::set_pointer(int x, int y) {
    m_pointer = {std::clamp(x, m_bounds.left, std::max(m_bounds.right - 1, m_bounds.left)),
                 std::clamp(y, m_bounds.top, std::max(m_bounds.bottom - 1, m_bounds.top))};
}

// The event carries the position after clamping, and is sent even when the pointer was there
// already.
void ScriptInput::move(const script::Move& m, std::vector<InputEvent>& out) {
    set_pointer(m.x, m.y);
    InputEvent e;
    e.kind = InputEvent::Kind::mouse_move;
    e.x = m_pointer.x;
    e.y = m_pointer.y;
    out.push_back(e);
}

void ScriptInput::button_event(InputEvent::Kind kind, MouseButton b, std::vector<InputEvent>& out) const {
    InputEvent e;
    e.kind = kind;
    e.button = b;
    e.x = m_pointer.x;
    e.y = m_pointer.y;
    out.push_back(e);
}

void ScriptInput::button(const script::Button& b, std::vector<InputEvent>& out) {
    using Action = script::Button::Action;
    // Moves first, because button_event takes its coordinates from m_pointer.
    if (b.at) move({b.at->x, b.at->y}, out);
    const int clicks = b.action == Action::click ? 1 : b.action == Action::dblclick ? 2 : 0;
    if (b.action == Action::press) button_event(InputEvent::Kind::button_down, b.button, out);
    if (b.action == Action::release) button_event(InputEvent::Kind::button_up, b.button, out);
    // A double click is down, up, down, up at one place; no event marks it as double.
    for (int i = 0; i < clicks; ++i) {
        button_event(InputEvent::Kind::button_down, b.button, out);
        button_event(InputEvent::Kind::button_up, b.button, out);
    }
}

bool ScriptInput::held(uint16_t vk) const {
    return std::find(m_held.begin(), m_held.end(), vk) != m_held.end();
}

KeyModifiers ScriptInput::modifiers() const {
    return {held(VK_SHIFT), held(VK_CONTROL), held(VK_MENU)};
}

// Both the repeat flag and the character are worked out before the key joins m_held. A repeat adds
// no second entry, so one release is enough to clear the key.
void ScriptInput::press(uint16_t vk, std::vector<InputEvent>& out) {
    InputEvent e;
    e.kind = InputEvent::Kind::key_down;
    e.vk = vk;
    e.repeat = held(vk);
    // A modifier gives no character of its own.
    e.ch = is_modifier_vk(vk) ? 0 : char_for_key(vk, modifiers());
    if (!e.repeat) m_held.push_back(vk);
    out.push_back(e);
}

// Releasing a key that is not held changes nothing in m_held but still sends the key_up.
void ScriptInput::release(uint16_t vk, std::vector<InputEvent>& out) {
    std::erase(m_held, vk);
    InputEvent e;
    e.kind = InputEvent::Kind::key_up;
    e.vk = vk;
    out.push_back(e);
}

// A modifier named twice is pressed once, as it is held by the second turn. The list is in the
// order of pressing, which the caller reverses to release.
std::vector<uint16_t> ScriptInput::press_modifiers(const script::Chord& chord, std::vector<InputEvent>& out) {
    std::vector<uint16_t> pressed;
    for (uint16_t m : chord.modifiers) {
        if (held(m)) continue;
        press(m, out);
        pressed.push_back(m);
    }
    return pressed;
}

// Only a stroke releases the modifiers it pressed. With `keydown` they stay held until a `keyup`
// of their own: after "keydown Ctrl+A" and "keyup A", Ctrl is still down.
void ScriptInput::key(const script::Key& k, std::vector<InputEvent>& out) {
    using Action = script::Key::Action;
    const uint16_t vk = k.chord.key;
    switch (k.action) {
        case Action::down:
            // Holding a key that is down already repeats it, with the
            // modifiers as they are.
            if (!held(vk)) press_modifiers(k.chord, out);
            press(vk, out);
            break;
        case Action::up:
            release(vk, out);
            break;
        case Action::stroke: {
            // "Ctrl+Shift+A" gives Ctrl down, Shift down, A down, A up, Shift up, Ctrl up. Had
            // Ctrl been held before, it would be missing from `pressed` and stay down.
            const std::vector<uint16_t> pressed = press_modifiers(k.chord, out);
            press(vk, out);
            release(vk, out);
            for (auto m = pressed.rbegin(); m != pressed.rend(); ++m) release(*m, out);
            break;
        }
    }
}

void ScriptInput::type(std::string_view cp1252, std::vector<InputEvent>& out) {
    for (char c : cp1252) {
        // Goes through uint8_t because char may be signed, and codes from 128 up would turn
        // negative.
        const uint8_t ch = static_cast<uint8_t>(c);
        const std::optional<KeyStroke> stroke = stroke_for_char(ch);
        if (!stroke) {
            // No US key gives it: the neutral key brings the character.
            InputEvent down;
            down.kind = InputEvent::Kind::key_down;
            down.vk = VK_NEUTRAL_CHAR;
            down.ch = ch;
            out.push_back(down);
            InputEvent up;
            up.kind = InputEvent::Kind::key_up;
            up.vk = VK_NEUTRAL_CHAR;
            out.push_back(up);
            continue;
        }
        // Shift goes down and up again for each character that needs it, so "AB" presses it twice.
        // A Shift already held is used as it is and not released.
        const bool press_shift = stroke->shift && !held(VK_SHIFT);
        if (press_shift) press(VK_SHIFT, out);
        press(stroke->vk, out);
        release(stroke->vk, out);
        if (press_shift) release(VK_SHIFT, out);
    }
}

}  // namespace rt
