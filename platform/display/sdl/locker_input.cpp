#include "display/sdl/locker_input.h"

#include "display/sdl/x11_keys.h"

namespace rt {

void LockerInput::receive(X11Guard& keys, std::vector<InputEvent>& input) {
    while (!m_closed) {
        const std::optional<lock::InputMessage> m = m_channel.receive(m_closed);
        if (!m) return;
        InputEvent in;
        switch (m->kind) {
            case lock::Input::key_press:
            case lock::Input::key_release: {
                const bool press = m->kind == lock::Input::key_press;
                const bool repeat = m_keys_down.note(m->keycode, press);
                add_key_input(keys.key(m->keycode & 0xFF, m->state, press, m->time), press, repeat, input);
                break;
            }
            case lock::Input::button_press:
            case lock::Input::button_release: {
                const std::optional<MouseButton> button = x_button(m->button);
                if (!button) break;
                in.kind = m->kind == lock::Input::button_press ? InputEvent::Kind::button_down
                                                               : InputEvent::Kind::button_up;
                in.button = *button;
                in.x = m->x;
                in.y = m->y;
                input.push_back(in);
                break;
            }
            case lock::Input::motion:
                in.kind = InputEvent::Kind::mouse_move;
                in.x = m->x;
                in.y = m->y;
                input.push_back(in);
                break;
            case lock::Input::ping:
                if (!m_channel.send(lock::Report::pong)) m_closed = true;
                break;
            default:
                break;  // a record of a later locker's: nothing this one knows
        }
    }
}

void LockerInput::presented() {
    if (m_ready) return;
    m_ready = true;
    if (!m_channel.send(lock::Report::ready)) m_closed = true;
}

}  // namespace rt
