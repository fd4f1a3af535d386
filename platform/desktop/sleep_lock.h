// The watcher's hold on the system's sleep: a logind inhibitor of the
// `delay` kind, held as its file descriptor, so that the screen is locked
// before the machine sleeps and wakes up locked.
//
// hold() takes a new inhibitor's descriptor (after the watcher started,
// and after each wake-up). When logind says that sleep comes, sleeping()
// starts the wait: the descriptor is closed, which lets the sleep go on,
// as soon as covered() is told that the saver is up, or at the deadline
// given, whichever comes first, so that sleep is never held past logind's
// own limit (InhibitDelayMaxSec). Without a descriptor there is nothing to
// hold and nothing to wait for.
#pragma once

#include "desktop/unique_fd.h"

#include <chrono>
#include <optional>

namespace rt::desktop {

class SleepLock {
public:
    using Clock = std::chrono::steady_clock;

    void hold(UniqueFd inhibitor) { m_inhibitor = std::move(inhibitor); }
    bool holds() const { return static_cast<bool>(m_inhibitor); }

    // Sleep comes: the inhibitor goes at `deadline` at the latest.
    void sleeping(Clock::time_point deadline);
    // The saver covers the screen: the inhibitor goes now.
    void covered();
    // Sleep is over (or called off): the wait ends, whatever it held.
    void woke();

    std::optional<Clock::time_point> deadline() const { return m_release_at; }
    void on_time(Clock::time_point now);

private:
    void release();

    UniqueFd m_inhibitor;
    std::optional<Clock::time_point> m_release_at;
};

}  // namespace rt::desktop
