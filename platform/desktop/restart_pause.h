// How long the watcher waits before it starts a crashed protected saver
// again. The first crash after a saver that ran a while is answered at
// once; each crash soon after a start doubles the pause, from a quarter of
// a second up to four seconds, so that a saver that crashes at every start
// costs a few starts a minute rather than a spinning processor.
#pragma once

#include <algorithm>
#include <chrono>

namespace rt::desktop {

class RestartPause {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds FIRST{250}, LONGEST{4000};
    // A saver that ran at least this long before it crashed was no crash
    // at start.
    static constexpr std::chrono::seconds SETTLED{10};

    // The pause before the next start, for a saver that ran `ran`.
    std::chrono::milliseconds after_crash(Clock::duration ran) {
        if (ran >= SETTLED) m_pause = std::chrono::milliseconds(0);
        const std::chrono::milliseconds now = m_pause;
        m_pause = m_pause.count() == 0 ? FIRST : std::min(m_pause * 2, LONGEST);
        return now;
    }
    // The saver ended as it should: the next crash starts the count anew.
    void reset() { m_pause = std::chrono::milliseconds(0); }

private:
    std::chrono::milliseconds m_pause{0};
};

}  // namespace rt::desktop
