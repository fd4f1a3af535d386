// The input that the Wayland display's parts gather while the compositor's
// events are dispatched, in the runtime's terms, and the place in the
// screen's coordinates that the parts ask the display's session about.
//
// Events are dispatched inside the display's wait(); what they bring is
// queued here and handed to the runtime once the dispatching is done, so
// that no listener of the protocol calls into the runtime.
#pragma once

#include "display/display.h"

#include <wayland-client.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace rt::wl {

using InputQueue = std::vector<InputEvent>;

// What the seat asks of the display about the surfaces its keyboard and
// pointer are over.
class SeatHost {
public:
    virtual ~SeatHost() = default;
    // Where (x, y) on the surface lies in screen coordinates; empty for a
    // surface that is not the display's.
    virtual std::optional<Point> locate(wl_surface* surface, double x, double y) = 0;
    // The keyboard's focus came to (or left) one of the display's surfaces.
    virtual void keyboard_focus(wl_surface* surface, bool entered) = 0;
    // The pointer came over one of the display's surfaces (`serial` is
    // what a request to set the pointer's image names).
    virtual void pointer_entered(wl_surface* surface, uint32_t serial) = 0;
    // A button of the pointer went down (or up), a key went down: `serial`
    // names that action of the user's to requests that need one (a popup's
    // grab).
    virtual void button_changed(uint32_t serial, bool press) { (void)serial, (void)press; }
    virtual void key_pressed(uint32_t serial) { (void)serial; }
};

// Milliseconds on the monotonic clock: the display's clock.
uint64_t monotonic_ms();

}  // namespace rt::wl
