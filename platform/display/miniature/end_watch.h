// What ends a preview: its shower asks it to end (SIGTERM to the saver's
// process group, as the desktop's launcher ends a program), or the shower
// itself ends, whichever way, without asking. Both become readable
// descriptors for the display's wait: a pipe that the SIGTERM handler
// writes to, and a pidfd of the shower's process (readable once it ended).
// A shower that is gone already by the time the watch starts counts as
// ended at once.
//
// One watch at a time in a process: it owns SIGTERM's handler while it
// lives, and puts the one before back when it goes.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace rt::preview {

class EndWatch {
public:
    explicit EndWatch(pid_t shower);
    ~EndWatch();
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // Waits until the preview is to end or `timeout_ms` passes (-1:
    // forever); true once it is to end (and from then on).
    bool wait(int timeout_ms);

private:
    int m_signal_read = -1;
    int m_signal_write = -1;
    int m_shower = -1;        // the pidfd
    bool m_shower_gone = false;  // already gone, or cannot be watched
    bool m_ended = false;
    struct sigaction m_old_handler {};
};

}  // namespace rt::preview
