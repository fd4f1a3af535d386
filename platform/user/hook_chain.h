// The message-filter hook chain (WH_MSGFILTER). Hooks are called newest
// first. A hook passes a message on with DefHookProc, which calls the hook
// after the one now running, whatever the caller kept as its "next"
// pointer: the chain remembers which hook runs, so a hook removed from the
// middle never leaves another with a dangling successor.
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
    std::vector<size_t> m_running;  // positions of the hooks now running, innermost last
};

}  // namespace rt
