// A second press makes a double click only near the first: within the
// double-click rectangle around it (two pixels each way) and within the
// double-click time.
#include "unit/runtime_fixture.h"

#include <windows.h>

#include <vector>

namespace {

// Global because the window procedure, a plain function, can't reach the fixture; it outlives each
// case, so the test clears it before clicking.
std::vector<UINT> g_presses;

LRESULT CALLBACK RecordPresses(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) g_presses.push_back(msg);
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

struct SecondPress {
    int dx, dy;
    bool double_click;
};

class DoubleClick : public RuntimeTest, public ::testing::WithParamInterface<SecondPress> {};

TEST_P(DoubleClick, OnlyNearTheFirstPress) {
    WNDCLASS wc{};
    // Without this class style Windows sends WM_LBUTTONDOWN for every press, and the cases that
    // expect a double click would fail.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RecordPresses;
    wc.hInstance = instance();
    wc.lpszClassName = "Presses";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = CreateWindow("Presses", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, 0, 0, instance(), nullptr);
    ASSERT_TRUE(w);
    pump();
    g_presses.clear();
    click(100, 100);
    click(100 + GetParam().dx, 100 + GetParam().dy);
    // Button releases aren't recorded, so two clicks leave two entries; asserting this first keeps
    // the indexing below in range.
    ASSERT_EQ(g_presses.size(), 2u);
    EXPECT_EQ(g_presses[0], UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(g_presses[1], UINT(GetParam().double_click ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN));
    DestroyWindow(w);
}

// The limit is tested from both sides: (2, -2) gives presses at (100, 100) and (102, 98), still a
// double click, while three pixels along either axis alone gives two single presses.
INSTANTIATE_TEST_SUITE_P(Offsets, DoubleClick,
                         ::testing::Values(SecondPress{0, 0, true}, SecondPress{2, -2, true}, SecondPress{3, 0, false},
                                           SecondPress{0, -3, false}, SecondPress{20, 0, false},
                                           SecondPress{-20, 20, false}));

}  // namespace
