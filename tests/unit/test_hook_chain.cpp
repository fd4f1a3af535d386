// The message-filter chain: newest first, and DefHookProc's "next" is the
// hook after the one running, even when the program's saved pointer went
// stale because a hook was removed from the middle.
#include "user/hook_chain.h"

#include <gtest/gtest.h>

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

}  // namespace
