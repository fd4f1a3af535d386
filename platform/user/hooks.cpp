// Message-filter hooks: the program's side of the runtime's HookChain.
#include "user/user.h"

using rt::User;

HOOKPROC WINAPI SetWindowsHook(int id, HOOKPROC proc) {
    if (id != WH_MSGFILTER || !proc) return nullptr;
    return User::get().msg_filters().add(proc);
}

BOOL WINAPI UnhookWindowsHook(int id, HOOKPROC proc) {
    if (id != WH_MSGFILTER) return FALSE;
    return User::get().msg_filters().remove(proc) ? TRUE : FALSE;
}

DWORD WINAPI DefHookProc(int code, WPARAM wParam, LPMSG msg, HOOKPROC FAR* next) {
    if (!next || !*next) return 0;
    return User::get().msg_filters().call_next(code, wParam, msg);
}

BOOL WINAPI CallMsgFilter(LPMSG msg, int code) {
    if (!msg) return FALSE;
    MSG copy = *msg;  // hooks look at the record; they must not change the caller's
    return User::get().msg_filters().call(code, copy.wParam, &copy) ? TRUE : FALSE;
}
