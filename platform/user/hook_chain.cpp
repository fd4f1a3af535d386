#include "user/hook_chain.h"

#include <algorithm>

namespace rt {

HOOKPROC HookChain::add(HOOKPROC proc) {
    HOOKPROC next = m_hooks.empty() ? nullptr : m_hooks.front();
    m_hooks.insert(m_hooks.begin(), proc);
    // Every hook moved one place on: the running ones' next hooks too.
    for (size_t& next_pos : m_running) ++next_pos;
    return next;
}

bool HookChain::remove(HOOKPROC proc) {
    auto it = std::find(m_hooks.begin(), m_hooks.end(), proc);
    if (it == m_hooks.end()) return false;
    const auto gone = size_t(it - m_hooks.begin());
    m_hooks.erase(it);
    // The hooks after the removed one moved one place back; a running
    // hook that removed itself goes on to the one that took its place.
    for (size_t& next_pos : m_running)
        if (next_pos > gone) --next_pos;
    return true;
}

DWORD HookChain::call_next(int code, WPARAM wParam, LPMSG msg) {
    if (m_running.empty()) return 0;
    return call_from(m_running.back(), code, wParam, msg);
}

DWORD HookChain::call_from(size_t pos, int code, WPARAM wParam, LPMSG msg) {
    if (pos >= m_hooks.size()) return 0;
    m_running.push_back(pos + 1);
    const DWORD result = m_hooks[pos](code, wParam, msg);
    m_running.pop_back();
    return result;
}

}  // namespace rt
