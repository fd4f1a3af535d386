/*
 * Keeps posted messages and input in two separate queues, with the quit request as a flag beside
 * them. A take scans each queue from the front, so arrival order holds within a queue, and a
 * message the filter refuses stays in place for a later call.
 */
#include "user/message_queue.h"

#include <algorithm>

namespace rt {

// A window filter needs an exact match, so messages for its children do not pass. Both ends of the
// range are included.
bool MessageQueue::passes(const MSG& m, HWND filter, UINT min, UINT max) {
    if (filter && m.hwnd != filter) return false;
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

void MessageQueue::post_input(const QueuedMessage& m) {
    if (m.msg.message == WM_MOUSEMOVE && !m_input.empty()) {
        // Only the newest entry is merged, so a click between two moves keeps its place.
        QueuedMessage& last = m_input.back();
        if (last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == m.msg.hwnd) {
            last = m;
            return;
        }
    }
    m_input.push_back(m);
}

std::optional<QueuedMessage> MessageQueue::take(HWND filter, UINT min, UINT max, bool remove) {
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (!passes(it->msg, filter, min, max)) continue;
        QueuedMessage m = *it;
        if (remove) m_posted.erase(it);
        return m;
    }
    // The quit message has no window, so the window filter is not applied to it.
    if (m_quit && (min == 0 && max == 0 ? true : (WM_QUIT >= min && WM_QUIT <= max))) {
        QueuedMessage m;
        m.msg.message = WM_QUIT;
        m.msg.wParam = WPARAM(m_quit_code);
        if (remove) m_quit = false;
        return m;
    }
    for (auto it = m_input.begin(); it != m_input.end(); ++it) {
        if (!passes(it->msg, filter, min, max)) continue;
        QueuedMessage m = *it;
        if (remove) m_input.erase(it);
        return m;
    }
    return std::nullopt;
}

void MessageQueue::forget_window(HWND hwnd) {
    auto gone = [hwnd](const QueuedMessage& m) { return m.msg.hwnd == hwnd; };
    std::erase_if(m_posted, gone);
    std::erase_if(m_input, gone);
}

}  // namespace rt
