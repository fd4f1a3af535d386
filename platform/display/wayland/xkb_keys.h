// A key of an xkbcommon keymap in the runtime's terms: its symbols and
// text read as X's decoding reads an X key's (display/keys/x_keys.h), so
// that a key on Wayland gives the program the same virtual-key code and
// character as on X11 with the same layout.
#pragma once

#include "display/keys/x_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdint>

namespace rt::wl {

// The key `code` (xkb's, evdev's + 8) pressed or released, with the
// modifiers and the layout that `state` holds.
XKey xkb_key(xkb_keymap* keymap, xkb_state* state, uint32_t code, bool press);

}  // namespace rt::wl
