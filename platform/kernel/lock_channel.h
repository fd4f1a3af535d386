// The saver's end of the channel to the locker that started it
// (lock_wire.h), taken from the environment once, before the program runs.
//
// The variables are removed from the environment as they are read, and the
// socket is closed on exec, so that nothing the saver starts inherits the
// channel, the count of wrong guesses or the locker's demand for the
// password. A BRIVEL_LOCK_FD that does not
// name an open socket of this process is said on stderr and passed over:
// the saver then runs as one that no locker started.
#pragma once

#include "kernel/lock_wire.h"

#include <cstdint>
#include <optional>

namespace rt {

class LockChannel {
public:
    // The process's channel, read from the environment at the first call;
    // null when no locker started the program.
    static LockChannel* get();

    int fd() const { return m_fd; }
    // Sends one report; false when the locker is gone.
    bool send(lock::Report report);
    // One input message, if one is waiting (never blocks); sets `closed`
    // when the locker has gone.
    std::optional<lock::InputMessage> receive(bool& closed);

    // The wrong passwords in a row that the lock saw before this run, and
    // how long (ms, from the start of this run) until the next try may come.
    int tries() const { return m_tries; }
    uint32_t wait_ms() const { return m_wait_ms; }
    // Whether the locker requires the password to end this run.
    bool password_required() const { return m_password_required; }

    // get() makes the one of the process.
    LockChannel(int fd, int tries, uint32_t wait_ms, bool password_required)
        : m_fd(fd), m_tries(tries), m_wait_ms(wait_ms), m_password_required(password_required) {}
    LockChannel(const LockChannel&) = delete;
    LockChannel& operator=(const LockChannel&) = delete;

private:

    int m_fd;
    int m_tries;
    uint32_t m_wait_ms;
    bool m_password_required;
};

}  // namespace rt
