#include "display/sdl/locker_input.h"

namespace rt {

void LockerInput::receive(std::vector<InputEvent>& input) {
    while (!m_closed) {
        const std::optional<lock::InputMessage> m = m_channel.receive(m_closed);
        if (!m) return;
        if (m->kind == lock::Input::ping) {
            if (!m_channel.send(lock::Report::pong)) m_closed = true;
            continue;
        }
        // A record of a later locker's brings nothing this one knows.
        m_input.add(*m, input);
    }
}

void LockerInput::presented() {
    if (m_ready) return;
    // Set before sending, so a failed report is not tried again.
    m_ready = true;
    if (!m_channel.send(lock::Report::ready)) m_closed = true;
}

}  // namespace rt
