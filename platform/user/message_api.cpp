// The message API: the loop's GetMessage, TranslateMessage and
// DispatchMessage, posting and sending, and registered messages.
#include "user/user.h"

#include "kernel/names.h"

using rt::User;

namespace {
constexpr UINT FIRST_REGISTERED_MESSAGE = 0xC000;
}

// Removes the message and waits until there is one. WM_QUIT gives FALSE, which ends the usual
// message loop, and so does a null msg.
BOOL WINAPI GetMessage(LPMSG msg, HWND hwnd, UINT min, UINT max) {
    if (!msg) return FALSE;
    User::get().next_message(*msg, hwnd, min, max, true, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Returns at once when nothing passes the filter. A WM_QUIT counts as a message found, so the
// caller has to test for it.
BOOL WINAPI PeekMessage(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
    if (!msg) return FALSE;
    return User::get().next_message(*msg, hwnd, min, max, (flags & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG FAR* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    User& rt = User::get();
    const MSG& last = rt.input().last_msg;
    // The character belongs to the key message that was last taken from the queue.
    if (last.hwnd != msg->hwnd || last.message != msg->message || last.wParam != msg->wParam ||
        last.lParam != msg->lParam || last.time != msg->time)
        return FALSE;
    const BYTE ch = rt.input().last_char;
    if (!ch) return FALSE;
    MSG c = *msg;
    c.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = ch;
    // Posted messages are taken before input, so the character arrives ahead of a key-up that
    // already waits in the input queue.
    rt.queue().post(c);
    return TRUE;
}

LONG WINAPI DispatchMessage(const MSG FAR* msg) {
    if (!msg) return 0;
    User& rt = User::get();
    // A timer with a callback carries it in lParam. The value is looked up, not called directly:
    // one that the timers do not know is dropped and does not reach the window procedure either.
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = rt.timers().proc_for(msg->lParam);
        if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd) return 0;
    return rt.send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    User& rt = User::get();
    // A nonzero handle must name an existing window. Zero queues a message without a window, which
    // DispatchMessage ignores unless it is a timer callback.
    if (hwnd && !rt.windows().find(hwnd)) return FALSE;
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = DWORD(rt.now());
    m.pt = {int16_t(rt.input().cursor.x), int16_t(rt.input().cursor.y)};
    rt.queue().post(m);
    return TRUE;
}

LRESULT WINAPI SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return User::get().send(hwnd, message, wParam, lParam);
}

LRESULT WINAPI SendMessagePointer(HWND hwnd, UINT message, WPARAM wParam, const void* data) {
    User& rt = User::get();
    // Turns the address into an lParam for the receiver; p stays in scope until send has returned.
    const rt::FarPointer p(rt, data);
    return rt.send(hwnd, message, wParam, p.lparam());
}

LRESULT WINAPI SendDlgItemMessagePointer(HWND dialog, int id, UINT message, WPARAM wParam, const void* data) {
    const HWND item = GetDlgItem(dialog, id);
    return item ? SendMessagePointer(item, message, wParam, data) : 0;
}

void WINAPI PostQuitMessage(int code) {
    User::get().queue().post_quit(code);
}

// Names are compared without regard to case, and a name seen before returns its first id.
UINT WINAPI RegisterWindowMessage(LPCSTR name) {
    if (!name || IS_INTRESOURCE(name) || !*name) return 0;
    auto& registered = User::get().registered_messages();
    const std::string key = rt::ascii_uppercase(name);
    auto it = registered.find(key);
    if (it != registered.end()) return it->second;
    // An id is the base plus the number of names so far, so the third name gets 0xC002; removing
    // entries would make ids repeat. The limit makes 0xFFFE the last id, and names already
    // registered are still found once it is reached.
    if (registered.size() >= 0x3FFF) return 0;
    const UINT id = UINT(FIRST_REGISTERED_MESSAGE + registered.size());
    registered.emplace(key, id);
    return id;
}

DWORD WINAPI GetMessagePos(void) {
    const MSG& m = User::get().input().last_msg;
    return DWORD(MAKELONG(m.pt.x, m.pt.y));
}

LONG WINAPI GetMessageTime(void) {
    return LONG(User::get().input().last_msg.time);
}

UINT WINAPI SetTimer(HWND hwnd, UINT id, UINT timeout, TIMERPROC proc) {
    User& rt = User::get();
    if (hwnd && !rt.windows().find(hwnd)) return 0;
    return rt.timers().set(hwnd, id, timeout, proc, rt.now());
}

BOOL WINAPI KillTimer(HWND hwnd, UINT id) {
    return User::get().timers().kill(hwnd, id) ? TRUE : FALSE;
}

DWORD WINAPI GetTickCount(void) {
    return DWORD(User::get().now());
}
