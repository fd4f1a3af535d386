/*
 * Turns the seat's pointer events into queued input in screen coordinates. Entering a surface
 * records it with its serial, and movements and buttons count only until the leave clears it.
 * Positions go through the host's locate and the last one is kept, because a Wayland button event
 * carries no coordinates and borrows it. The host also hears of entries and button serials
 * directly.
 */
#include "display/wayland/pointer.h"

#include <linux/input-event-codes.h>

#include <optional>

namespace rt::wl {

Pointer::Pointer(wl_pointer* pointer, InputQueue& input, SeatHost& host)
    : m_pointer(pointer), m_input(input), m_host(host) {
    wl_pointer_add_listener(pointer, &LISTENER, this);
}

void Pointer::set_visible(bool visible) {
    m_visible = visible;
    // A cursor change needs the serial of the latest enter, so over no surface nothing is sent and
    // the next enter hides the image instead.
    if (!visible && m_surface) wl_pointer_set_cursor(m_pointer.get(), m_enter_serial, nullptr, 0, 0);
}

void Pointer::moved(double x, double y, InputEvent::Kind kind) {
    if (!m_surface) return;
    const std::optional<Point> p = m_host.locate(m_surface, x, y);
    if (!p) return;
    // The comparison comes after locate, so motion within the same point queues nothing, nor does
    // re-entering at the old spot. m_seen lets the first position through even if it equals the
    // initial m_position.
    if (m_seen && *p == m_position) return;
    m_position = *p;
    m_seen = true;
    InputEvent in;
    in.kind = kind;
    in.x = p->x;
    in.y = p->y;
    m_input.push_back(in);
}

void Pointer::button(uint32_t button, bool press) {
    if (!m_surface) return;
    InputEvent in;
    switch (button) {
        case BTN_LEFT:
            in.button = MouseButton::left;
            break;
        case BTN_RIGHT:
            in.button = MouseButton::right;
            break;
        case BTN_MIDDLE:
            in.button = MouseButton::middle;
            break;
        default:
            return;
    }
    in.kind = press ? InputEvent::Kind::button_down : InputEvent::Kind::button_up;
    in.x = m_position.x;
    in.y = m_position.y;
    m_input.push_back(in);
}

const wl_pointer_listener Pointer::LISTENER = {
    .enter =
        [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
            auto* self = static_cast<Pointer*>(data);
            // The surface has to be set before moved() runs, which drops positions while there is
            // none.
            self->m_surface = surface;
            self->m_enter_serial = serial;
            if (!self->m_visible) wl_pointer_set_cursor(self->m_pointer.get(), serial, nullptr, 0, 0);
            self->m_host.pointer_entered(surface, serial);
            self->moved(wl_fixed_to_double(x), wl_fixed_to_double(y), InputEvent::Kind::pointer_placed);
        },
    .leave =
        [](void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<Pointer*>(data)->m_surface = nullptr; },
    .motion =
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
            static_cast<Pointer*>(data)->moved(wl_fixed_to_double(x), wl_fixed_to_double(y),
                                               InputEvent::Kind::mouse_move);
        },
    .button =
        [](void* data, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state) {
            auto* self = static_cast<Pointer*>(data);
            const bool press = state == WL_POINTER_BUTTON_STATE_PRESSED;
            // The host gets the serial even for buttons that button() drops, such as a side
            // button.
            self->m_host.button_changed(serial, press);
            self->button(button, press);
        },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

}  // namespace rt::wl
