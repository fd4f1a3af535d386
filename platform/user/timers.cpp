/*
 * Keeps timers in one list keyed by window and id. Setting one stores its next due time, take_due
 * turns a due timer into a message and moves that time on, and next_due gives a waiting caller its
 * deadline. A timer with a procedure carries a token, which proc_for maps back to the procedure.
 */
#include "user/timers.h"

#include <algorithm>

namespace rt {

UINT Timers::set(HWND hwnd, UINT id, UINT interval, TIMERPROC proc, uint64_t now) {
    if (!hwnd) {
        // A timer without a window gets an id of its own, never 0 (which
        // says the timer was refused), also once the 16-bit ids come round.
        id = m_next_free_id;
        while (!id || std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; }))
            ++id;
        m_next_free_id = UINT(id + 1);
    }
    auto same = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (same == m_timers.end()) {
        if (m_timers.size() >= MAX_TIMERS) return 0;
        m_timers.push_back({});
        same = m_timers.end() - 1;
    }
    same->hwnd = hwnd;
    same->id = id;
    same->interval = interval;
    same->due = now + interval;
    same->proc = proc;
    // Each set draws a fresh token, so a message made before the timer was set again no longer
    // finds a procedure.
    same->token = proc ? m_next_token++ : 0;
    // A window's timer may have id 0; 1 is returned then, since 0 means refusal.
    return id ? id : UINT(1);
}

bool Timers::kill(HWND hwnd, UINT id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

void Timers::kill_all(HWND hwnd) {
    std::erase_if(m_timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

std::optional<MSG> Timers::take_due(HWND filter, uint64_t now, bool remove) {
    Timer* best = nullptr;
    for (Timer& t : m_timers) {
        if (t.due > now || (filter && t.hwnd != filter)) continue;
        if (!best || t.due < best->due) best = &t;
    }
    if (!best) return std::nullopt;
    MSG m{};
    m.hwnd = best->hwnd;
    m.message = WM_TIMER;
    m.wParam = WPARAM(best->id);
    m.lParam = best->token;
    if (remove) {
        // With interval 50 and due 100, a look at 120 gives 150, keeping the rhythm; a look at 400
        // drops the missed ticks and gives 450. Interval 0 counts as 1, so the due time moves on.
        best->due += std::max<UINT>(best->interval, 1);
        if (best->due <= now) best->due = now + std::max<UINT>(best->interval, 1);
    }
    return m;
}

std::optional<uint64_t> Timers::next_due(HWND filter) const {
    std::optional<uint64_t> due;
    for (const Timer& t : m_timers)
        if ((!filter || t.hwnd == filter) && (!due || t.due < *due)) due = t.due;
    return due;
}

TIMERPROC Timers::proc_for(LPARAM token) const {
    for (const Timer& t : m_timers)
        if (token && t.token == token) return t.proc;
    return nullptr;
}

}  // namespace rt
