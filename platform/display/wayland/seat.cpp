/*
 * Follows the seat's capabilities, making or dropping the Keyboard and Pointer that feed the
 * shared input queue. With a null seat no listener is added, so both stay null.
 */
#include "display/wayland/seat.h"

namespace rt::wl {

InputSeat::InputSeat(wl_seat* seat, InputQueue& input, SeatHost& host) : m_seat(seat), m_input(input), m_host(host) {
    if (seat) wl_seat_add_listener(seat, &LISTENER, this);
}

void InputSeat::capabilities(uint32_t caps) {
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    // Each event carries the full set of capabilities, so a device already bound is kept: going
    // from keyboard and pointer to pointer alone drops just the keyboard.
    if (keyboard && !m_keyboard) m_keyboard = std::make_unique<Keyboard>(wl_seat_get_keyboard(m_seat), m_input, m_host);
    if (!keyboard) m_keyboard.reset();
    if (pointer && !m_pointer) {
        m_pointer = std::make_unique<Pointer>(wl_seat_get_pointer(m_seat), m_input, m_host);
        // A new Pointer starts out visible, so the remembered choice is applied to it.
        m_pointer->set_visible(!m_pointer_hidden);
    }
    if (!pointer) m_pointer.reset();
}

void InputSeat::set_pointer_visible(bool visible) {
    m_pointer_hidden = !visible;
    if (m_pointer) m_pointer->set_visible(visible);
}

const wl_seat_listener InputSeat::LISTENER = {
    .capabilities = [](void* data, wl_seat*, uint32_t caps) { static_cast<InputSeat*>(data)->capabilities(caps); },
    .name = [](void*, wl_seat*, const char*) {},
};

}  // namespace rt::wl
