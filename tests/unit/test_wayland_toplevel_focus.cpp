// The keyboard's focus among the Wayland display's toplevels as the
// application's activation: the focus moving between the program's own
// surfaces is no loss, leaving them all is one focus_out, a toplevel the
// compositor chose is activated, a popup never, and the owner of the
// active window clicked brings the active window back to the front.
#if __has_include("display/wayland/toplevel_focus.h")
#include "display/wayland/toplevel_focus.h"

#include <gtest/gtest.h>

namespace rt::wl {
namespace {

using Kind = InputEvent::Kind;

struct Seen {
    Kind kind;
    uint16_t window;
    friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> take(InputQueue& q) {
    std::vector<Seen> out;
    for (const InputEvent& e : q) out.push_back({e.kind, e.window});
    q.clear();
    return out;
}

constexpr uint16_t OWNER = 10, DIALOG = 20, MENU = 30;

class ToplevelFocusTest : public ::testing::Test {
protected:
    InputQueue input;
    ToplevelFocus focus{input};
    void SetUp() override {
        focus.set_active(DIALOG);
        focus.entered(DIALOG, false, false);
        focus.settle();
        ASSERT_TRUE(take(input).empty());
    }
};

TEST_F(ToplevelFocusTest, PassingBetweenTheProgramsSurfacesLosesNothing) {
    focus.left(DIALOG);
    focus.entered(MENU, true, false);
    focus.settle();
    focus.left(MENU);
    focus.entered(DIALOG, false, false);
    focus.settle();
    EXPECT_TRUE(take(input).empty());
    EXPECT_EQ(focus.focused(), DIALOG);
}

TEST_F(ToplevelFocusTest, LeavingThemAllIsOneFocusOutAndComingBackOneFocusIn) {
    focus.left(DIALOG);
    focus.settle();
    focus.settle();
    EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::focus_out, 0}}));
    // Back to the window that is active: nothing to activate.
    focus.entered(DIALOG, false, false);
    focus.settle();
    EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::focus_in, 0}}));
    // Back to another: it is activated too.
    focus.left(DIALOG);
    focus.settle();
    take(input);
    focus.entered(OWNER, false, false);
    EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::focus_in, 0}, {Kind::activate, OWNER}}));
}

TEST_F(ToplevelFocusTest, AToplevelTheCompositorChoseIsActivatedAPopupNever) {
    focus.left(DIALOG);
    focus.entered(MENU, true, false);
    EXPECT_TRUE(take(input).empty());
    focus.left(MENU);
    focus.entered(OWNER, false, false);
    focus.settle();
    EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::activate, OWNER}}));
    EXPECT_FALSE(focus.take_raise_due());
}

TEST_F(ToplevelFocusTest, TheOwnerOfTheActiveWindowClickedRaisesTheActiveWindowOnce) {
    focus.left(DIALOG);
    focus.entered(OWNER, false, true);
    focus.settle();
    EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::activate, OWNER}}));
    EXPECT_TRUE(focus.take_raise_due());
    EXPECT_FALSE(focus.take_raise_due());
}

TEST_F(ToplevelFocusTest, AFocusedWindowTakenDownLosesTheFocusUnlessAnotherOfOursGetsIt) {
    focus.gone(DIALOG);
    focus.left(std::nullopt);  // the compositor's leave for the surface that went
    focus.set_active(OWNER);
    focus.entered(OWNER, false, false);
    focus.settle();
    EXPECT_TRUE(take(input).empty());

    focus.gone(OWNER);
    focus.left(std::nullopt);
    focus.settle();
    EXPECT_EQ(take(input), (std::vector<Seen>{{Kind::focus_out, 0}}));
}

}  // namespace
}  // namespace rt::wl
#endif
