// The seat's pointer: movements and the three buttons over the display's
// surfaces, in screen coordinates (the session says where each surface
// lies, SeatHost::locate), and the pointer's image over them: none while
// the program hides the pointer.
#pragma once

#include "display/wayland/input_queue.h"
#include "display/wayland/protocols.h"

#include <cstdint>

namespace rt::wl {

class Pointer {
public:
    Pointer(wl_pointer* pointer, InputQueue& input, SeatHost& host);
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // Where the pointer was last seen, in screen coordinates.
    Point position() const { return m_position; }
    bool seen() const { return m_seen; }
    // Hides the pointer's image over our surfaces (and shows it again,
    // as the compositor draws it, from the next time it enters).
    void set_visible(bool visible);

private:
    static const wl_pointer_listener LISTENER;
    // The pointer at (x, y) on its surface: an entry places it, a motion
    // moves it.
    void moved(double x, double y, InputEvent::Kind kind);
    void button(uint32_t button, bool press);

    PointerHandle m_pointer;
    InputQueue& m_input;
    SeatHost& m_host;
    wl_surface* m_surface = nullptr;  // the surface it is over
    uint32_t m_enter_serial = 0;
    Point m_position;
    bool m_seen = false;
    bool m_visible = true;
};

}  // namespace rt::wl
