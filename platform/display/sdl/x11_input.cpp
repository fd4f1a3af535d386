// X's input records into the runtime's input (see x11_input.h).
#include "display/sdl/x11_input.h"

namespace rt {

void X11Input::add(const lock::InputMessage& m, std::vector<InputEvent>& input) {
    InputEvent in;
    switch (m.kind) {
        case lock::Input::key_press:
        case lock::Input::key_release: {
            const bool press = m.kind == lock::Input::key_press;
            // Noted for releases as well as presses, so that keycode 38 pressed twice gives a
            // repeat the second time, but pressed again after its release does not.
            const bool repeat = m_keys_down.note(m.keycode, press);
            // X keycodes are 8 bits wide, while the record's field is wider.
            add_key_input(m_keys(m.keycode & 0xFF, m.state, press, m.time), press, repeat, input);
            return;
        }
        case lock::Input::button_press:
        case lock::Input::button_release: {
            const std::optional<MouseButton> button = x_button(m.button);
            // x_button knows buttons 1 to 3 only; the press and the release of others, such as X's
            // wheel buttons 4 and 5, bring no input.
            if (!button) return;
            in.kind = m.kind == lock::Input::button_press ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
            in.button = *button;
            in.x = m.x;
            in.y = m.y;
            input.push_back(in);
            return;
        }
        case lock::Input::motion:
            in.kind = InputEvent::Kind::mouse_move;
            in.x = m.x;
            in.y = m.y;
            input.push_back(in);
            return;
        default:
            return;
    }
}

}  // namespace rt
