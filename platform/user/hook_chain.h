// The message-filter hook chain (WH_MSGFILTER). Hooks are called newest
// first. A hook passes a message on with DefHookProc, which calls the hook
// after the one now running, whatever the caller kept as its "next"
// pointer: the chain remembers which hook runs, so a hook removed from the
// middle never leaves another with a dangling successor. A hook added or
// removed while the chain runs (a hook that removes itself) leaves the
// rest of the pass as it was: the hooks after the running one, in order.
#pragma once

#include <windows.h>

#include <vector>

namespace rt {

class HookChain {
public:
    // Puts the hook in front; returns the hook that was in front before
    // (the program's "next" pointer), or null.
    HOOKPROC add(HOOKPROC proc);
    bool remove(HOOKPROC proc);

    // Calls the chain from its newest hook; 0 for an empty chain.
    DWORD call(int code, WPARAM wParam, LPMSG msg) { return call_from(0, code, wParam, msg); }
    // Calls the hook after the one now running; 0 when none runs or it is the last.
    DWORD call_next(int code, WPARAM wParam, LPMSG msg);

    size_t count() const { return m_hooks.size(); }

private:
    DWORD call_from(size_t pos, int code, WPARAM wParam, LPMSG msg);

    std::vector<HOOKPROC> m_hooks;  // front is called first
    // For each hook now running, innermost last: the position of the hook
    // after it, kept pointing at that hook while hooks come and go.
    std::vector<size_t> m_running;
};

}  // namespace rt
