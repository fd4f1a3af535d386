// The keyboard as the X server reports it to a connection of the display's
// own (see x11_guard.h), in the runtime's terms: the same virtual-key codes
// and characters that the keys give through SDL (sdl_keys.h), so that the
// program cannot tell which of the two read them.
#pragma once

#include <cstdint>
#include <string>

struct _XDisplay;
union _XEvent;

namespace rt {

struct XKey {
    uint16_t vk = 0;
    // The characters the key types, code page 1252 (control characters
    // included, as the key gives them); usually one, none for a key that
    // types nothing.
    std::string chars;
};

// The key of a KeyPress or KeyRelease event of `display`.
XKey x_key(_XDisplay* display, _XEvent& event);

}  // namespace rt
