// Message-filter hooks. The chain is called newest first; DefHookProc
// calls the hook after the one now running, whatever the caller kept as
// its "next" pointer, so a hook removed from the middle of the chain never
// leaves another with a dangling successor.
#include "kernel/runtime.h"

#include <algorithm>

using rt::Runtime;

HOOKPROC WINAPI SetWindowsHook(int id, HOOKPROC proc) {
    if (id != WH_MSGFILTER || !proc) return nullptr;
    auto& chain = Runtime::get().msg_filters();
    HOOKPROC next = chain.empty() ? nullptr : chain.front();
    chain.insert(chain.begin(), proc);
    return next;
}

BOOL WINAPI UnhookWindowsHook(int id, HOOKPROC proc) {
    if (id != WH_MSGFILTER) return FALSE;
    auto& chain = Runtime::get().msg_filters();
    auto it = std::find(chain.begin(), chain.end(), proc);
    if (it == chain.end()) return FALSE;
    chain.erase(it);
    return TRUE;
}

namespace {

DWORD call_from(Runtime& rt, size_t pos, int code, WPARAM wParam, LPMSG msg) {
    auto& chain = rt.msg_filters();
    if (pos >= chain.size()) return 0;
    rt.hook_positions().push_back(pos);
    const DWORD result = chain[pos](code, wParam, msg);
    rt.hook_positions().pop_back();
    return result;
}

}  // namespace

DWORD WINAPI DefHookProc(int code, WPARAM wParam, LPMSG msg, HOOKPROC FAR* next) {
    Runtime& rt = Runtime::get();
    if (!next || !*next || rt.hook_positions().empty()) return 0;
    return call_from(rt, rt.hook_positions().back() + 1, code, wParam, msg);
}

BOOL WINAPI CallMsgFilter(LPMSG msg, int code) {
    if (!msg) return FALSE;
    Runtime& rt = Runtime::get();
    MSG copy = *msg;  // hooks look at the record; they must not change the caller's
    return call_from(rt, 0, code, copy.wParam, &copy) ? TRUE : FALSE;
}
