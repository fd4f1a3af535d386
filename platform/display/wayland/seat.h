// The seat's keyboard and pointer, bound when the seat says it has them and
// let go of when it says they went: a keyboard that goes (a virtual one
// closing) and comes back is bound anew, with the keymap it brings.
#pragma once

#include "display/wayland/input_queue.h"
#include "display/wayland/keyboard.h"
#include "display/wayland/pointer.h"
#include "display/wayland/protocols.h"

#include <memory>

namespace rt::wl {

class InputSeat {
public:
    // `seat`: the connection's (null where the compositor has none).
    InputSeat(wl_seat* seat, InputQueue& input, SeatHost& host);
    InputSeat(const InputSeat&) = delete;
    InputSeat& operator=(const InputSeat&) = delete;

    Keyboard* keyboard() const { return m_keyboard.get(); }
    Pointer* pointer() const { return m_pointer.get(); }
    // Whether the pointer's image shows over the display's surfaces; kept
    // for a pointer bound anew.
    void set_pointer_visible(bool visible);

private:
    static const wl_seat_listener LISTENER;
    void capabilities(uint32_t caps);

    wl_seat* m_seat;
    InputQueue& m_input;
    SeatHost& m_host;
    std::unique_ptr<Keyboard> m_keyboard;
    std::unique_ptr<Pointer> m_pointer;
    bool m_pointer_hidden = false;
};

}  // namespace rt::wl
