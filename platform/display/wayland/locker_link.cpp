/*
 * Drains the locker's channel, answering pings, and reports the shown picture once; a failed send
 * marks the link closed, which ends the reading.
 */
#include "display/wayland/locker_link.h"

namespace rt::wl {

void LockerLink::receive() {
    while (!m_closed) {
        const std::optional<lock::InputMessage> m = m_channel.receive(m_closed);
        if (!m) return;
        if (m->kind == lock::Input::ping && !m_channel.send(lock::Report::pong)) m_closed = true;
    }
}

void LockerLink::shown() {
    if (m_ready || m_closed) return;
    m_ready = true;
    if (!m_channel.send(lock::Report::ready)) m_closed = true;
}

}  // namespace rt::wl
