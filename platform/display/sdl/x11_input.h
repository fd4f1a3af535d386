// The keyboard's and the pointer's X events in the runtime's terms: the one
// decoder of what the display's own grabs bring (x11_guard.h) and of what a
// locker forwards from its grabs (locker_input.h), which carry the same X
// fields (kernel/lock_wire.h). Keys go by the X server's keymap through the
// lookup given; positions are the records' own; a press of a key already
// down is a repeat.
#pragma once

#include "display/display.h"
#include "display/keys/x_keys.h"
#include "kernel/lock_wire.h"

#include <functional>
#include <utility>
#include <vector>

namespace rt {

class X11Input {
public:
    // The key of an X key event by its keycode and modifier state.
    using KeyLookup = std::function<XKey(unsigned keycode, unsigned state, bool press, unsigned long time)>;

    explicit X11Input(KeyLookup keys) : m_keys(std::move(keys)) {}

    // Adds the input of a key, a button or a movement to `input`; the other
    // records (a locker's ping) bring none.
    void add(const lock::InputMessage& m, std::vector<InputEvent>& input);
    // Forgets the keys held down (a new grab).
    void clear() { m_keys_down.clear(); }

private:
    KeyLookup m_keys;
    HeldKeys m_keys_down;
};

}  // namespace rt
