// The Wayland display's end of the channel to a locker that started the
// saver (kernel/lock_channel.h). On Wayland the saver's own session lock
// holds the screen and the saver takes its input from the compositor: the
// locker forwards nothing, and any input record that comes is passed over.
// The reports that are the display's own go back from here: a pong for
// every ping, at once, and `ready` once the saver's picture is on the
// locked screen. A closed channel ends nothing by itself: the lock stays.
#pragma once

#include "kernel/lock_channel.h"

namespace rt::wl {

class LockerLink {
public:
    explicit LockerLink(LockChannel& channel) : m_channel(channel) {}

    // The channel's socket to wait on; -1 once the locker has gone.
    int fd() const { return m_closed ? -1 : m_channel.fd(); }
    // Reads every record that is waiting and answers the pings.
    void receive();
    // The picture is on the locked screen: reported once.
    void shown();
    bool closed() const { return m_closed; }
    bool ready_sent() const { return m_ready; }

private:
    LockChannel& m_channel;
    bool m_closed = false;
    bool m_ready = false;
};

}  // namespace rt::wl
