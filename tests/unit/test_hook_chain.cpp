// The message-filter chain: newest first, and DefHookProc's "next" is the
// hook after the one running, even when the program's saved pointer went
// stale because a hook was removed from the middle.
#include "user/hook_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

rt::HookChain* g_chain = nullptr;
std::string g_calls;

// Each hook notes its letter and passes the message on; 'b' keeps it.
template <char LETTER>
DWORD CALLBACK note(int code, WPARAM wParam, LPMSG msg) {
    g_calls += LETTER;
    if (LETTER == 'b') return 1;
    return g_chain->call_next(code, wParam, msg);
}

TEST(HookChain, CallsNewestFirstAndPassesOnToTheHookAfterTheRunningOne) {
    rt::HookChain chain;
    g_chain = &chain;
    MSG msg{};
    EXPECT_EQ(chain.call(0, 0, &msg), 0u) << "an empty chain keeps nothing";
    EXPECT_EQ(chain.add(note<'a'>), nullptr);
    EXPECT_EQ(chain.add(note<'b'>), note<'a'>);
    EXPECT_EQ(chain.add(note<'c'>), note<'b'>);

    g_calls.clear();
    EXPECT_EQ(chain.call(0, 0, &msg), 1u);
    EXPECT_EQ(g_calls, "cb") << "b keeps the message, so a never sees it";

    // c saved b as its next; with b gone, passing on reaches a.
    EXPECT_TRUE(chain.remove(note<'b'>));
    EXPECT_FALSE(chain.remove(note<'b'>));
    g_calls.clear();
    EXPECT_EQ(chain.call(0, 0, &msg), 0u);
    EXPECT_EQ(g_calls, "ca");
    EXPECT_EQ(chain.count(), 2u);

    EXPECT_EQ(chain.call_next(0, 0, &msg), 0u) << "no hook runs: there is no next one";
    g_chain = nullptr;
}

// Hooks that change the chain while it runs: each notes its letter, does
// what the test set for it, then passes the message on.
HOOKPROC g_remove_when_called[128] = {};
HOOKPROC g_add_when_called[128] = {};

template <char LETTER>
DWORD CALLBACK changing(int code, WPARAM wParam, LPMSG msg) {
    g_calls += LETTER;
    if (HOOKPROC gone = g_remove_when_called[int(LETTER)]) g_chain->remove(gone);
    if (HOOKPROC added = g_add_when_called[int(LETTER)]) g_chain->add(added);
    return g_chain->call_next(code, wParam, msg);
}

TEST(HookChain, AHookRemovedOrAddedWhileTheChainRunsLeavesTheRestInOrder) {
    const HOOKPROC a = changing<'a'>, b = changing<'b'>, c = changing<'c'>, d = changing<'d'>;
    const struct {
        const char* what;
        char who;       // the hook that changes the chain
        HOOKPROC gone;  // what it removes
        HOOKPROC added; // what it adds
        const char* first;   // the calls of the pass in which it changes
        const char* second;  // and of the next pass
    } cases[] = {
        {"the running hook removes itself", 'c', c, nullptr, "cba", "ba"},
        {"a hook removes itself from the middle", 'b', b, nullptr, "cba", "ca"},
        {"a hook removes the one before it", 'b', c, nullptr, "cba", "ba"},
        {"a hook removes the one after it", 'b', a, nullptr, "cb", "cb"},
        {"a hook adds one in front", 'b', nullptr, d, "cba", "dcba"},
        {"the last hook removes the first", 'a', c, nullptr, "cba", "ba"},
    };
    for (const auto& t : cases) {
        rt::HookChain chain;
        g_chain = &chain;
        for (HOOKPROC h : {a, b, c}) chain.add(h);
        std::fill(std::begin(g_remove_when_called), std::end(g_remove_when_called), nullptr);
        std::fill(std::begin(g_add_when_called), std::end(g_add_when_called), nullptr);
        g_remove_when_called[int(t.who)] = t.gone;
        g_add_when_called[int(t.who)] = t.added;
        MSG msg{};
        g_calls.clear();
        chain.call(0, 0, &msg);
        EXPECT_EQ(g_calls, t.first) << t.what;
        g_remove_when_called[int(t.who)] = nullptr;
        g_add_when_called[int(t.who)] = nullptr;
        g_calls.clear();
        chain.call(0, 0, &msg);
        EXPECT_EQ(g_calls, t.second) << t.what << ", the pass after";
        g_chain = nullptr;
    }
}

}  // namespace
