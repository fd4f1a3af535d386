// What the watcher keeps of a lock across the savers it runs: the wrong
// passwords typed in a row and when the last one came, so that a saver
// started anew (after a crash, or killed on purpose to get past the wait)
// makes the next guess wait as long as the one before it would have; and
// which of a saver's reports opens the desk.
//
// The wait after the n-th wrong password in a row is 1, 2, 4, 8, 16 s for
// n = 1..5, then 30 s; it runs from the time of that password.
#pragma once

#include "kernel/lock_wire.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace rt::desktop {

class LockGuesses {
public:
    using Clock = std::chrono::steady_clock;

    static std::chrono::milliseconds wait_after(int tries) {
        if (tries <= 0) return std::chrono::milliseconds(0);
        if (tries > 5) return std::chrono::seconds(30);
        return std::chrono::seconds(1 << (tries - 1));
    }

    void wrong(Clock::time_point at) {
        ++m_tries;
        m_last = at;
    }
    void reset() {
        m_tries = 0;
        m_last.reset();
    }
    int tries() const { return m_tries; }
    // What is left of the wait at `now`, in ms (BRIVEL_LOCK_WAIT).
    uint32_t wait_ms(Clock::time_point now) const {
        if (!m_last) return 0;
        const auto left = *m_last + wait_after(m_tries) - now;
        if (left <= Clock::duration::zero()) return 0;
        return static_cast<uint32_t>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }

private:
    int m_tries = 0;
    std::optional<Clock::time_point> m_last;
};

// Whether `report` opens the desk, for a saver that the watcher judged
// protected or not when it started it: only a proven unlock does, or a
// close of a saver that never asked for a password.
inline bool opens_desk(lock::Report report, bool started_protected) {
    return report == lock::Report::unlocked || (report == lock::Report::closed && !started_protected);
}

}  // namespace rt::desktop
