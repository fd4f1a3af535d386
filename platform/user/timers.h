// Timers. A timer is not a queue of ticks: when it is due, the next look
// into the queue makes one WM_TIMER of it and schedules the next tick one
// interval later, so a slow program gets fewer ticks, never a backlog.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace rt {

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
    LPARAM token = 0;  // the long parameter of its WM_TIMER when it has a procedure
};

class Timers {
public:
    static constexpr size_t MAX_TIMERS = 64;

    // Returns the timer's id, or 0 when no timer can be made.
    UINT set(HWND hwnd, UINT id, UINT interval, TIMERPROC proc, uint64_t now);
    bool kill(HWND hwnd, UINT id);
    void kill_all(HWND hwnd);

    // The earliest due timer that passes the window filter, as a WM_TIMER
    // message; it is rescheduled when `remove` is set.
    std::optional<MSG> take_due(HWND filter, uint64_t now, bool remove);
    // When the next timer that passes the window filter falls due.
    std::optional<uint64_t> next_due(HWND filter = 0) const;
    TIMERPROC proc_for(LPARAM token) const;
    size_t count() const { return m_timers.size(); }

private:
    std::vector<Timer> m_timers;
    UINT m_next_free_id = 1;
    LPARAM m_next_token = 1;
};

}  // namespace rt
