// The hold on the system's sleep (see sleep_lock.h).
#include "desktop/sleep_lock.h"

namespace rt::desktop {

void SleepLock::sleeping(Clock::time_point deadline) {
    m_release_at = m_inhibitor ? std::optional(deadline) : std::nullopt;
}

void SleepLock::covered() {
    if (m_release_at) release();
}

void SleepLock::woke() {
    release();
}

void SleepLock::on_time(Clock::time_point now) {
    if (m_release_at && *m_release_at <= now) release();
}

void SleepLock::release() {
    m_release_at.reset();
    m_inhibitor.reset();
}

}  // namespace rt::desktop
