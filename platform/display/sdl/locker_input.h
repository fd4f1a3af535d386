// The input of a saver that a locker runs (kernel/lock_wire.h): the locker
// holds the keyboard and the pointer and forwards what they bring, and the
// display turns each record into the runtime's input with the decoder that
// turns its own grabs' events (x11_input.h). Keys are looked up in the X
// server's keymap on the guard's connection (the server is the locker's
// too), the pointer's positions are relative to the saver's window and may
// lie outside it, over the rest of the locker's cover. The reports that are the
// display's own go back from here: a pong for every ping, at once, and
// `ready` once the first picture is on the screen.
#pragma once

#include "display/display.h"
#include "display/sdl/x11_input.h"
#include "kernel/lock_channel.h"

#include <utility>
#include <vector>

namespace rt {

class LockerInput {
public:
    // `keys`: the lookup of the X server's keymap.
    LockerInput(LockChannel& channel, X11Input::KeyLookup keys) : m_channel(channel), m_input(std::move(keys)) {}

    // The channel's socket, to wait on.
    int fd() const { return m_channel.fd(); }
    // Reads every record that is waiting and adds the input they bring to
    // `input`.
    void receive(std::vector<InputEvent>& input);
    // Whether the locker has gone (its end of the channel closed).
    bool closed() const { return m_closed; }
    // A picture was presented: the first one is reported.
    void presented();

private:
    LockChannel& m_channel;
    bool m_closed = false;
    bool m_ready = false;
    X11Input m_input;
};

}  // namespace rt
