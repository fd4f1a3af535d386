// The application's message queue.
//
// Messages are retrieved in the platform's order of priority: posted
// messages first, then the quit message, then input, then paint requests,
// then timer ticks. Input messages are resolved to their window when the
// input arrives; successive mouse movements to one window are merged into
// the latest, as the platform does.
#pragma once

#include <windows.h>

#include <deque>
#include <optional>

namespace rt {

struct QueuedMessage {
    MSG msg{};
    BYTE ch = 0;  // for key-down messages: the character TranslateMessage makes
};

class MessageQueue {
public:
    void post(const MSG& msg) { m_posted.push_back({msg, 0}); }
    void post_input(const QueuedMessage& m);
    void post_quit(int code) {
        m_quit = true;
        m_quit_code = code;
    }

    // Takes (or, without `remove`, copies) the first posted, quit or input
    // message that passes the filter.
    std::optional<QueuedMessage> take(HWND filter, UINT min, UINT max, bool remove);

    // Drops what is queued for a window that is going away.
    void forget_window(HWND hwnd);

private:
    static bool passes(const MSG& m, HWND filter, UINT min, UINT max);

    std::deque<QueuedMessage> m_posted;
    std::deque<QueuedMessage> m_input;
    bool m_quit = false;
    int m_quit_code = 0;
};

}  // namespace rt
