/*
 * Keeps the message filters in a vector and pushes each one's position on a stack for the length
 * of its call, so that nested calls go on from the innermost.
 */
#include "user/hook_chain.h"

#include <algorithm>

namespace rt {

HOOKPROC HookChain::add(HOOKPROC proc) {
    HOOKPROC next = m_hooks.empty() ? nullptr : m_hooks.front();
    m_hooks.insert(m_hooks.begin(), proc);
    return next;
}

bool HookChain::remove(HOOKPROC proc) {
    // A hook added twice is listed twice; one removal takes out the newer entry.
    auto it = std::find(m_hooks.begin(), m_hooks.end(), proc);
    if (it == m_hooks.end()) return false;
    m_hooks.erase(it);
    return true;
}

DWORD HookChain::call_next(int code, WPARAM wParam, LPMSG msg) {
    if (m_running.empty()) return 0;
    return call_from(m_running.back() + 1, code, wParam, msg);
}

DWORD HookChain::call_from(size_t pos, int code, WPARAM wParam, LPMSG msg) {
    if (pos >= m_hooks.size()) return 0;
    m_running.push_back(pos);
    const DWORD result = m_hooks[pos](code, wParam, msg);
    m_running.pop_back();
    return result;
}

}  // namespace rt
