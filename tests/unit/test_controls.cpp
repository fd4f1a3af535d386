// The standard controls ("Button", "Edit", "Static") as a user meets them:
// clicks with the capture, the space bar, check marks, typing with its
// limits, selections, password fields, notifications, and what they look
// like on the screen. Each test makes a grey parent window of its own and
// drives the controls through their messages and through the input queue.
#include "gdi/png.h"
#include "support/control_parent.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the parent heard: WM_COMMAND from its controls, with the sender's
// check mark as it was when the notification came.
struct Command {
    // The first two come from the message as Windows 3.x packs it: the control's id is the whole
    // of wParam, and the notification code is the high word of lParam.
    WORD id;
    WORD code;
    HWND from;
    // Asked for while the notification is still being handled, so it is the mark at that very
    // moment and not the one left afterwards. Only the automatic check box test reads it.
    UINT check;
};
// A window procedure is a plain function with no object behind it, so it reaches the running
// test's list through this pointer. It is null while no fixture is alive, and ParentProc then
// records nothing.
std::vector<Command>* g_commands = nullptr;

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && g_commands) {
        // The low word of lParam is the sender's handle. The parent sends BM_GETCHECK back to it
        // from inside the notification, so a control must be able to answer messages while it
        // waits for its parent to return.
        const HWND from(LOWORD(lParam));
        g_commands->push_back({wParam, HIWORD(lParam), from, UINT(SendMessage(from, BM_GETCHECK, 0, 0))});
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class Controls : public ControlParentTest {
protected:
    // The body runs only once the base and m_commands are built, so the pointer never leads to a
    // list that does not exist yet. A WM_COMMAND that came during the base's construction would go
    // unrecorded.
    Controls() : ControlParentTest("ControlsTestParent", ParentProc) { g_commands = &m_commands; }
    // Cleared before m_commands and the base are destroyed, so a notification sent while the
    // windows go down is not written into a dead list.
    ~Controls() override { g_commands = nullptr; }

    // Letters and digits on their own keys, the rest on a key of no meaning here.
    void type(const std::string& text) {
        // Shift is not pressed for capitals: the character goes along with the key, so "X" is the
        // X key with the character 'X', and "l" is the L key with 'l'.
        for (char c : text) {
            // The cast matters for characters above 0x7F: as a signed char they are negative, and
            // std::isalnum and std::toupper are undefined for negative values other than EOF.
            const unsigned char u = static_cast<unsigned char>(c);
            key(std::isalnum(u) ? uint16_t(std::toupper(u)) : u == ' ' ? uint16_t(VK_SPACE) : uint16_t(0xBA), u);
        }
    }

    // The control's pixels on the screen, after painting everything.
    rt::Rect screen_rect(HWND c) {
        // Looking at a control has side effects: the queued messages are handled and the painting
        // is put on the screen first. count, pixels and at all come through here, so none of them
        // sees a stale screen. The control must still exist, since the result of find is used
        // unchecked.
        pump();
        runtime().user().flush();
        return runtime().user().windows().window_rect(*runtime().user().windows().find(c));
    }
    // The inset takes that many pixels off all four sides. With 1, a control of 100 x 24 is
    // searched over 98 x 22 pixels, which leaves out a one-pixel frame.
    int count(HWND c, rt::Pixel p, int inset = 0) {
        rt::Rect r = screen_rect(c);
        const rt::Canvas& s = runtime().display().screen();
        int n = 0;
        for (int y = r.top + inset; y < r.bottom - inset; ++y)
            for (int x = r.left + inset; x < r.right - inset; ++x) n += s.at(x, y) == p;
        return n;
    }
    // Row by row from the control's own corner, with no position kept, so two controls of one size
    // in different places compare equal when they look the same.
    std::vector<rt::Pixel> pixels(HWND c) {
        rt::Rect r = screen_rect(c);
        std::vector<rt::Pixel> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(runtime().display().screen().at(x, y));
        return out;
    }
    // The coordinates count from the window's outer corner, border included: in a bordered edit,
    // column 0 is the frame and not the client area.
    rt::Pixel at(HWND c, int x, int y) {
        rt::Rect r = screen_rect(c);
        return runtime().display().screen().at(r.left + x, r.top + y);
    }
    // Counts over the whole test, because m_commands is never emptied. A test that wants to know
    // what one step did must take the count before it and compare. Other notifications, such as
    // EN_CHANGE, are counted by passing their code.
    int clicks(HWND from, WORD code = BN_CLICKED) {
        int n = 0;
        for (const Command& c : m_commands) n += c.from == from && c.code == code;
        return n;
    }
    // The start of the selection is in the low word and its end in the high word. Both are equal
    // when there is only a caret.
    DWORD sel(HWND edit) { return DWORD(SendMessage(edit, EM_GETSEL, 0, 0)); }
    int text_width(HWND c, const std::string& s) {
        HDC dc = GetDC(c);
        // The width must be measured in the font the control draws with. A handle of 0 means that
        // no font was set, and the fresh device context's default font is then the right one.
        HFONT font(WORD(SendMessage(c, WM_GETFONT, 0, 0)));
        HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
        const int w = LOWORD(GetTextExtent(dc, s.data(), int(s.size())));
        // The control's font has to be out of the device context before that is released, as the
        // context may be handed out again.
        if (old) SelectObject(dc, old);
        ReleaseDC(c, dc);
        return w;
    }

    std::vector<Command> m_commands;
};

// ---- Buttons ----

TEST_F(Controls, PushButtonClicksWhenReleasedOverItAndHoldsTheCaptureMeanwhile) {
    HWND ok = make("Button", "&OK", BS_PUSHBUTTON, 20, 20, 80, 24, IDOK);
    // The button covers columns 20 to 99 and rows 20 to 43, so (40, 30) and (60, 30) are on it and
    // (200, 200) is well outside.
    move(40, 30);
    press();
    EXPECT_EQ(GetCapture(), ok);
    EXPECT_EQ(GetFocus(), ok) << "a press gives the button the focus";
    // In the answer to BM_GETSTATE, bit 0x0004 is the pushed state. Bit 0x0008, tested further
    // down, is the focus.
    EXPECT_TRUE(SendMessage(ok, BM_GETSTATE, 0, 0) & 0x0004) << "shown pushed in";
    const std::vector<rt::Pixel> pushed = pixels(ok);
    move(200, 200);
    EXPECT_FALSE(SendMessage(ok, BM_GETSTATE, 0, 0) & 0x0004) << "pops out when the mouse leaves it";
    EXPECT_NE(pixels(ok), pushed);
    move(60, 30);
    EXPECT_TRUE(SendMessage(ok, BM_GETSTATE, 0, 0) & 0x0004) << "and back in when it returns";
    EXPECT_EQ(pixels(ok), pushed);
    EXPECT_TRUE(m_commands.empty()) << "nothing happens before the release";
    release();
    EXPECT_EQ(GetCapture(), HWND(0));
    ASSERT_EQ(m_commands.size(), 1u);
    EXPECT_EQ(m_commands[0].id, IDOK);
    EXPECT_EQ(m_commands[0].code, BN_CLICKED);
    EXPECT_EQ(m_commands[0].from, ok);

    // Released elsewhere: no click, the capture is given back, the button pops out.
    move(40, 30);
    // The earlier click stays in the list, so the count of 1 below means that this second press
    // added nothing.
    press();
    move(300, 250);
    release();
    EXPECT_EQ(m_commands.size(), 1u);
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_FALSE(SendMessage(ok, BM_GETSTATE, 0, 0) & 0x0004);
}

// A press that starts on one button and ends on another clicks neither,
// and leaves neither pushed; the next click on the second is its own.
// Space held on one while a click goes to the other clicks only that one.
TEST_F(Controls, APressCarriedFromOneButtonToAnotherClicksNeither) {
    HWND a = make("Button", "A", BS_PUSHBUTTON, 20, 20, 80, 24, 11);
    HWND b = make("Button", "B", BS_PUSHBUTTON, 120, 20, 80, 24, 12);
    move(40, 30);
    press();
    move(140, 30);
    // Button a still has the capture here, so the mouse messages go to a although the pointer is
    // over b.
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004) << "the other button shows pushed";
    release();
    EXPECT_EQ(clicks(a) + clicks(b), 0);
    EXPECT_FALSE(SendMessage(a, BM_GETSTATE, 0, 0) & 0x0004);
    EXPECT_EQ(GetCapture(), HWND(0));
    // The pointer has not moved from b, so this is a whole click on b. It would fail if the
    // broken-off press had left a capture or a pushed state behind.
    press();
    release();
    EXPECT_EQ(clicks(b), 1);
    EXPECT_EQ(clicks(a), 0);

    // Space pushes a, then the mouse press on b takes the focus away. The release of the space bar
    // therefore arrives at b, which never saw it go down, and b must not count it: its total goes
    // from 1 to 2 through the mouse alone.
    SetFocus(a);
    key_down(VK_SPACE, ' ');
    move(140, 30);
    press();
    release();
    key_up(VK_SPACE);
    EXPECT_EQ(clicks(b), 2);
    EXPECT_EQ(clicks(a), 0) << "the space let go on a button that had lost the focus clicked it";
    EXPECT_FALSE(SendMessage(a, BM_GETSTATE, 0, 0) & 0x0004) << "left pushed in";
}

TEST_F(Controls, SpaceClicksTheFocusedButtonOnItsRelease) {
    HWND b = make("Button", "Cancel", BS_PUSHBUTTON, 20, 20, 80, 24, IDCANCEL);
    // Taken before the button gets the focus, as the picture to compare the focus mark with.
    const std::vector<rt::Pixel> unfocused = pixels(b);
    SetFocus(b);
    EXPECT_NE(pixels(b), unfocused) << "the focus is marked";
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0008);
    key_down(VK_SPACE, ' ');
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004);
    EXPECT_EQ(clicks(b), 0);
    key_up(VK_SPACE);
    EXPECT_EQ(clicks(b), 1);
    EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004);
    // A space press that loses the focus before its release does not click.
    HWND other = make("Button", "Other", BS_PUSHBUTTON, 120, 20, 80, 24, 5);
    // This needs b to have the focus still from above. The key goes down on b and comes up on the
    // other button, and neither half is a click by itself.
    key_down(VK_SPACE, ' ');
    SetFocus(other);
    key_up(VK_SPACE);
    EXPECT_EQ(clicks(b), 1);
    EXPECT_EQ(clicks(other), 0);
}

TEST_F(Controls, AutomaticCheckBoxFlipsItsMarkBeforeItNotifies) {
    HWND box = make("Button", "&Password Protected", BS_AUTOCHECKBOX | WS_TABSTOP, 20, 20, 160, 16, 108);
    HWND plain = make("Button", "Plain", BS_CHECKBOX, 20, 50, 160, 16, 109);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 0);
    // Five columns and eight rows into the control, which is on the little box itself. The plain
    // box is clicked at the same offset further down.
    click_at(25, 28);
    ASSERT_EQ(m_commands.size(), 1u);
    EXPECT_EQ(m_commands[0].id, 108);
    EXPECT_EQ(m_commands[0].check, 1u) << "the parent sees the new mark";
    EXPECT_EQ(IsDlgButtonChecked(m_parent, 108), 1u);
    // The click set the mark, so the space bar must now clear it: 1 after the first notification,
    // 0 after the second.
    SetFocus(box);
    key(VK_SPACE, ' ');
    EXPECT_EQ(m_commands.back().check, 0u);
    EXPECT_EQ(IsDlgButtonChecked(m_parent, 108), 0u);
    // A plain check box leaves its mark to the program.
    click_at(25, 58);
    EXPECT_EQ(clicks(plain), 1);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 0);
    // Any nonzero check of a two-state box is a check.
    CheckDlgButton(m_parent, 109, 5);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 1);
}

TEST_F(Controls, CheckBoxShowsAnXInAWhiteBox) {
    HWND box = make("Button", "Check", BS_AUTOCHECKBOX, 20, 20, 120, 17, 1);
    // The 13 x 13 box sits at the left, centred: rows 2..14.
    EXPECT_EQ(at(box, 0, 2), sys_pixel(COLOR_WINDOWFRAME));
    // The middle of the box: column 6 of 0 to 12, and row 2 + 6 = 8 because the box starts at row
    // 2.
    EXPECT_EQ(at(box, 6, 8), sys_pixel(COLOR_WINDOW));
    SendMessage(box, BM_SETCHECK, 1, 0);
    // The arms run inside the frame, from (1, 3) to (11, 13) and across the other way. On row 3
    // they touch only columns near 1 and 11, so (6, 3) lies between them and must stay white,
    // which tells an X from a filled box.
    EXPECT_EQ(at(box, 6, 8), sys_pixel(COLOR_WINDOWFRAME)) << "the X crosses the middle";
    EXPECT_EQ(at(box, 1, 3), sys_pixel(COLOR_WINDOWFRAME)) << "from corner";
    EXPECT_EQ(at(box, 11, 13), sys_pixel(COLOR_WINDOWFRAME)) << "to corner";
    EXPECT_EQ(at(box, 6, 3), sys_pixel(COLOR_WINDOW));
}

TEST_F(Controls, GroupBoxTakesNeitherClicksNorTheFocus) {
    HWND group = make("Button", "Password Options", BS_GROUPBOX, 10, 10, 300, 100, 0xFFFF);
    // The focus is put on the parent first, so that the check below can tell whether the click
    // moved it to the group box.
    SetFocus(m_parent);
    // Inside the group box, which covers columns 10 to 309 and rows 10 to 109, and far from its
    // frame.
    click_at(100, 60);
    EXPECT_TRUE(m_commands.empty());
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_NE(GetFocus(), group);
    // It paints only its frame: the parent's face shows inside it.
    EXPECT_EQ(at(group, 100, 50), sys_pixel(COLOR_BTNFACE));
    EXPECT_EQ(at(group, 0, 50), sys_pixel(COLOR_WINDOWFRAME));
}

TEST_F(Controls, AnswerTheDialogManagerWithTheirKind) {
    struct Case {
        const char* cls;
        DWORD style;
        LRESULT code;
    };
    // The answers are compared whole, so a flag too many fails just as a missing one does. The
    // dialog manager uses them to choose which keys a control gets and which button is the
    // default.
    const Case cases[] = {
        {"Button", BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {"Button", BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {"Button", BS_AUTOCHECKBOX, DLGC_BUTTON},
        {"Button", BS_CHECKBOX, DLGC_BUTTON},
        {"Button", BS_GROUPBOX, DLGC_STATIC},
        {"Edit", WS_BORDER | ES_PASSWORD, DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL},
        {"Static", SS_LEFT, DLGC_STATIC},
        {"Static", SS_ICON, DLGC_STATIC},
    };
    for (const Case& c : cases) {
        HWND h = make(c.cls, "x", c.style, 0, 0, 50, 20, 1);
        EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), c.code) << c.cls << " style " << c.style;
        DestroyWindow(h);
    }
}

TEST_F(Controls, DefaultButtonHasAThickBlackOutlineThatFollowsBmSetStyle) {
    HWND b = make("Button", "OK", BS_PUSHBUTTON, 20, 20, 80, 24, IDOK);
    // The outline's corners are left out, which rounds the button.
    EXPECT_EQ(at(b, 0, 0), sys_pixel(COLOR_BTNFACE));
    // The button is 80 x 24, so its columns run from 0 to 79. As a plain button it has one column
    // of outline, then the highlight at 1, and the shadow at 78 just inside the far outline.
    EXPECT_EQ(at(b, 0, 12), sys_pixel(COLOR_WINDOWFRAME));
    EXPECT_EQ(at(b, 1, 12), sys_pixel(COLOR_BTNHIGHLIGHT)) << "inside the outline, the highlight";
    EXPECT_EQ(at(b, 78, 12), sys_pixel(COLOR_BTNSHADOW)) << "and the shadow on the far side";
    const std::vector<rt::Pixel> plain = pixels(b);

    // The last parameter asks for a redraw at once. Without it the style would change while the
    // old outline stayed on the screen.
    SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // The kind of button lives in the low four bits of the window style, and the message may
    // replace only those.
    EXPECT_EQ(GetWindowLong(b, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLong(b, GWL_STYLE) & WS_VISIBLE) << "the other style bits stay";
    // The outline is now two pixels thick: columns 0 and 1 on the left, 78 and 79 on the right.
    // The highlight moves in from column 1 to 2.
    for (int x : {0, 1, 78, 79}) EXPECT_EQ(at(b, x, 12), sys_pixel(COLOR_WINDOWFRAME)) << "x " << x;
    EXPECT_EQ(at(b, 12, 1), sys_pixel(COLOR_WINDOWFRAME));
    EXPECT_EQ(at(b, 12, 22), sys_pixel(COLOR_WINDOWFRAME));
    EXPECT_EQ(at(b, 2, 12), sys_pixel(COLOR_BTNHIGHLIGHT));

    // Going back must restore the first picture exactly, with nothing left of the second outline
    // ring.
    SendMessage(b, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    EXPECT_EQ(pixels(b), plain);
}

TEST_F(Controls, DisabledControlsDrawTheirTextGrey) {
    struct Case {
        const char* cls;
        const char* text;
        DWORD style;
        int inset;  // keeps out the control's own black and grey edges
    };
    const Case cases[] = {
        {"Button", "Cancel", BS_PUSHBUTTON, 5},
        {"Static", "Password:", SS_LEFT, 0},
        {"Edit", "secret", WS_BORDER, 1},
    };
    for (const Case& c : cases) {
        HWND h = make(c.cls, c.text, c.style, 20, 20, 100, 24, 1);
        // One ink colour serves for all three classes, so the test needs the text of the static
        // and the edit to have the colour of button text.
        const rt::Pixel ink = sys_pixel(COLOR_BTNTEXT), grey = sys_pixel(COLOR_GRAYTEXT);
        EXPECT_GT(count(h, ink, c.inset), 0) << c.cls;
        // Grey must be absent before the control is disabled, or finding it afterwards would prove
        // nothing.
        EXPECT_EQ(count(h, grey, c.inset), 0) << c.cls;
        EnableWindow(h, FALSE);
        EXPECT_EQ(count(h, ink, c.inset), 0) << c.cls;
        EXPECT_GT(count(h, grey, c.inset), 0) << c.cls;
        DestroyWindow(h);
    }
    // The check box's text greys too.
    HWND box = make("Button", "Check", BS_AUTOCHECKBOX, 20, 20, 100, 17, 1);
    EnableWindow(box, FALSE);
    rt::Rect r = screen_rect(box);
    int black = 0;
    // Starting at column 14 skips the 13-pixel box, whose frame may share its colour with the text
    // and stays when the control is disabled.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left + 14; x < r.right; ++x)
            black += runtime().display().screen().at(x, y) == sys_pixel(COLOR_BTNTEXT);
    EXPECT_EQ(black, 0);
    EXPECT_GT(count(box, sys_pixel(COLOR_GRAYTEXT)), 0);
}

// ---- Edits ----

TEST_F(Controls, ADisabledEditStaysWhiteInItsFrameWithGreyText) {
    HWND e = make("Edit", "secret", WS_BORDER, 20, 20, 100, 24, 1);
    EnableWindow(e, FALSE);
    // The area without its frame: 2400 pixels less a ring of 2 x 122 = 244 leaves 2156, the same
    // as 98 x 22.
    const int inside = 100 * 24 - 2 * (100 + 24 - 2);
    const rt::Pixel white = sys_pixel(COLOR_WINDOW), grey = sys_pixel(COLOR_GRAYTEXT);
    // If the two colours were the same, each pixel would be counted twice in the sum below.
    ASSERT_NE(white, grey);
    EXPECT_GT(count(e, grey, 1), 0) << "the text is grey";
    EXPECT_EQ(count(e, white, 1) + count(e, grey, 1), inside) << "nothing but white paper and grey text inside";
    EXPECT_GT(count(e, white, 1), inside / 2);
    // The count over everything less the count inside leaves the frame colour in the outermost
    // ring, which must be all 244 pixels of it.
    EXPECT_EQ(count(e, sys_pixel(COLOR_WINDOWFRAME)) - count(e, sys_pixel(COLOR_WINDOWFRAME), 1), 2 * (100 + 24 - 2))
        << "the whole frame";
}

TEST_F(Controls, TypingEditsAtTheCaretWithBackspaceDeleteAndTheArrows) {
    HWND e = make("Edit", "", WS_BORDER | WS_TABSTOP, 20, 20, 200, 22, 107);
    SetFocus(e);
    EXPECT_EQ(clicks(e, EN_SETFOCUS), 1);
    type("held");
    EXPECT_EQ(text(e), "held");
    EXPECT_EQ(sel(e), DWORD(MAKELONG(4, 4)));
    EXPECT_EQ(clicks(e, EN_CHANGE), 4);
    // From caret 4, Left goes to 3 and Backspace takes the "l" before it. Typing at 2 then gives
    // "hello word" with the caret at 9, just before the "d" that Delete removes.
    key(VK_LEFT);
    key(VK_BACK, '\b');  // "hed", caret after "he"
    type("llo wor");
    EXPECT_EQ(text(e), "hello word");
    key(VK_DELETE);
    EXPECT_EQ(text(e), "hello wor");
    key(VK_END);
    type("ld");
    key(VK_HOME);
    key(VK_DELETE);
    EXPECT_EQ(text(e), "ello world");
    // Control characters and DEL are not text; code page 1252 letters are.
    type(std::string("\x1b\x7f", 2));
    key(0xC4, 0xC4);
    // The literal is in two pieces because a hexadecimal escape takes every hex digit after it,
    // and the "e" of "ello" is one.
    EXPECT_EQ(text(e),
              "\xC4"
              "ello world");
    const int changes = clicks(e, EN_CHANGE);
    key(VK_HOME);
    key(VK_BACK, '\b');  // nothing before the caret
    EXPECT_EQ(clicks(e, EN_CHANGE), changes) << "no change, no EN_CHANGE";
    SetFocus(m_parent);
    EXPECT_EQ(clicks(e, EN_KILLFOCUS), 1);
}

// Every key of the field's keyboard interface, at the ends of the text and
// with a selection: Up and Down are Left and Right, a move without Shift
// collapses a selection to its side, and a key that changes nothing sends
// no EN_CHANGE.
TEST_F(Controls, EveryEditKeyAtTheEndsOfTheTextAndOverASelection) {
    struct Case {
        const char* name;
        // An anchor greater than the caret is a selection made backwards: (3, 1) covers "bc" with
        // the caret at 1. Deleting it leaves "ad" and the caret at 1.
        DWORD from;  // the selection before: MAKELONG(anchor, caret)
        std::vector<WPARAM> keys;
        bool shift;
        // The start never exceeds the end here, so the direction of a selection does not show:
        // Shift+Up from 2 gives (1, 2) although the caret is at 1.
        DWORD to;  // after, as EM_GETSEL gives it: MAKELONG(start, end)
        const char* text;
    } cases[] = {
        {"Left at the start", MAKELONG(0, 0), {VK_LEFT}, false, MAKELONG(0, 0), "abcd"},
        {"Up at the start", MAKELONG(0, 0), {VK_UP}, false, MAKELONG(0, 0), "abcd"},
        {"Right at the end", MAKELONG(4, 4), {VK_RIGHT}, false, MAKELONG(4, 4), "abcd"},
        {"Down at the end", MAKELONG(4, 4), {VK_DOWN}, false, MAKELONG(4, 4), "abcd"},
        {"Up is Left", MAKELONG(2, 2), {VK_UP}, false, MAKELONG(1, 1), "abcd"},
        {"Down is Right", MAKELONG(2, 2), {VK_DOWN}, false, MAKELONG(3, 3), "abcd"},
        {"Left collapses a selection to its start", MAKELONG(3, 1), {VK_LEFT}, false, MAKELONG(1, 1), "abcd"},
        {"Right collapses a selection to its end", MAKELONG(1, 3), {VK_RIGHT}, false, MAKELONG(3, 3), "abcd"},
        {"Shift+Up extends", MAKELONG(2, 2), {VK_UP}, true, MAKELONG(1, 2), "abcd"},
        {"Shift+Down extends", MAKELONG(2, 2), {VK_DOWN}, true, MAKELONG(2, 3), "abcd"},
        {"Shift+Right past the end", MAKELONG(3, 4), {VK_RIGHT}, true, MAKELONG(3, 4), "abcd"},
        {"Home drops a selection", MAKELONG(1, 3), {VK_HOME}, false, MAKELONG(0, 0), "abcd"},
        {"End drops a selection", MAKELONG(1, 3), {VK_END}, false, MAKELONG(4, 4), "abcd"},
        {"Delete at the end", MAKELONG(4, 4), {VK_DELETE}, false, MAKELONG(4, 4), "abcd"},
        {"Delete takes a selection", MAKELONG(3, 1), {VK_DELETE}, false, MAKELONG(1, 1), "ad"},
        {"Backspace takes a selection", MAKELONG(1, 3), {VK_BACK}, false, MAKELONG(1, 1), "ad"},
        {"Backspace at the start", MAKELONG(0, 0), {VK_BACK}, false, MAKELONG(0, 0), "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = make("Edit", "abcd", WS_BORDER | WS_TABSTOP, 20, 20, 200, 22, 108);
        SetFocus(e);
        SendMessage(e, EM_SETSEL, 0, LPARAM(c.from));
        // Taken after the focus and the selection are set, so that only the keys under test can
        // add to it.
        const int changes = clicks(e, EN_CHANGE);
        if (c.shift) key_down(VK_SHIFT);
        // Backspace is sent with its character, '\b', as a keyboard would; the other keys here
        // make no character.
        for (const WPARAM k : c.keys) k == VK_BACK ? key(k, '\b') : key(k);
        if (c.shift) key_up(VK_SHIFT);
        EXPECT_EQ(sel(e), c.to);
        EXPECT_EQ(text(e), c.text);
        // Both sides are true or false: EN_CHANGE must come exactly when the expected text is not
        // the "abcd" the field began with.
        EXPECT_EQ(clicks(e, EN_CHANGE) > changes, std::string(c.text) != "abcd") << "EN_CHANGE without a change, or none";
        DestroyWindow(e);
    }
}

TEST_F(Controls, ShiftExtendsTheSelectionAndTypingReplacesIt) {
    HWND e = make("Edit", "password", WS_BORDER, 20, 20, 200, 22, 1);
    SetFocus(e);
    // The anchor stays at 8 throughout. The caret goes to 6 with two steps left, to 0 with Home
    // and to 1 with Right, so "X" replaces all but the "p".
    key(VK_END);
    key_down(VK_SHIFT);
    key(VK_LEFT);
    key(VK_LEFT);
    EXPECT_EQ(sel(e), DWORD(MAKELONG(6, 8)));
    key(VK_HOME);
    EXPECT_EQ(sel(e), DWORD(MAKELONG(0, 8)));
    key(VK_RIGHT);
    EXPECT_EQ(sel(e), DWORD(MAKELONG(1, 8)));
    key_up(VK_SHIFT);
    type("X");
    EXPECT_EQ(text(e), "pX");
    // Select all, as the dialog manager does when the field is tabbed into.
    SendMessage(e, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    EXPECT_EQ(sel(e), DWORD(MAKELONG(0, 2)));
    EXPECT_GT(count(e, sys_pixel(COLOR_HIGHLIGHT)), 0) << "the selection shows while focused";
    key(VK_DELETE);
    EXPECT_EQ(text(e), "");
    SetWindowText(e, "abc");
    SendMessage(e, EM_SETSEL, 0, MAKELONG(1, 2));
    SetFocus(m_parent);
    EXPECT_EQ(count(e, sys_pixel(COLOR_HIGHLIGHT)), 0) << "and hides without the focus";
    SetFocus(e);
    // The selection is (1, 2), so its end is 2. A plain step from there would give 3, which is how
    // the check below tells the two apart.
    key(VK_RIGHT);  // an arrow without Shift ends the selection at its side
    EXPECT_EQ(sel(e), DWORD(MAKELONG(2, 2)));
}

TEST_F(Controls, LimitRefusesCharactersWithABeepAndEnMaxText) {
    HWND e = make("Edit", "", WS_BORDER, 20, 20, 200, 22, 1);
    SetFocus(e);
    // A posted message waits in the queue, so the pump must come before the typing or the first
    // characters would meet no limit.
    PostMessage(e, EM_LIMITTEXT, 3, 0);  // as the password dialogs do it
    pump();
    const unsigned beeps = runtime().user().input().beeps;
    // Three characters go in, with one EN_CHANGE each. The fourth is refused with one beep and one
    // EN_MAXTEXT, and no EN_CHANGE.
    type("abcd");
    EXPECT_EQ(text(e), "abc");
    EXPECT_EQ(runtime().user().input().beeps, beeps + 1);
    EXPECT_EQ(clicks(e, EN_MAXTEXT), 1);
    EXPECT_EQ(clicks(e, EN_CHANGE), 3);
    // Typing over a selection within the limit is fine.
    key(VK_LEFT);
    // Left put the caret at 2, so this selects the "b". Replacing it keeps the length at 3, which
    // the limit allows.
    key_down(VK_SHIFT);
    key(VK_LEFT);
    key_up(VK_SHIFT);
    type("Z");
    EXPECT_EQ(text(e), "aZc");
    // The program's text is cut to the limit.
    SetWindowText(e, "123456");
    EXPECT_EQ(text(e), "123");
    // 0 lifts the limit to the most a field holds.
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    key(VK_END);
    type("45");
    EXPECT_EQ(text(e), "12345");
}

TEST_F(Controls, WithoutAutoHScrollNoCharacterIsTakenThatWouldNotFit) {
    HWND narrow = make("Edit", "", WS_BORDER, 20, 20, 40, 22, 1);
    HWND scrolling = make("Edit", "", WS_BORDER | ES_AUTOHSCROLL, 20, 60, 40, 22, 2);
    // Twenty wide letters, far more than 38 pixels of client area can show.
    const std::string many(20, 'W');
    SetFocus(narrow);
    const unsigned beeps = runtime().user().input().beeps;
    type(many);
    const std::string taken = text(narrow);
    RECT rc;
    GetClientRect(narrow, &rc);
    EXPECT_GT(taken.size(), 0u);
    EXPECT_LT(taken.size(), many.size());
    // The client rectangle starts at 0, so its right side is its width. The accepted text has to
    // fit in that, measured in the field's own font.
    EXPECT_LE(text_width(narrow, taken), rc.right);
    EXPECT_GT(runtime().user().input().beeps, beeps);
    EXPECT_GT(clicks(narrow, EN_MAXTEXT), 0);
    // A full field still takes what replaces a selection.
    SendMessage(narrow, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    type("i");
    EXPECT_EQ(text(narrow), "i");
    // A scrolling field takes it all.
    SetFocus(scrolling);
    type(many);
    EXPECT_EQ(text(scrolling), many);
    EXPECT_GT(count(scrolling, sys_pixel(COLOR_WINDOWTEXT), 1), 0) << "and shows the end it scrolled to";
}

TEST_F(Controls, ProgramSetTextNotifiesEnChange) {
    HWND e = make("Edit", "", WS_BORDER, 20, 20, 200, 22, 104);
    EXPECT_EQ(clicks(e, EN_CHANGE), 0) << "the text it was made with is no change";
    SetWindowText(e, "hello");
    EXPECT_EQ(clicks(e, EN_CHANGE), 1);
    SetDlgItemText(m_parent, 104, "");
    EXPECT_EQ(clicks(e, EN_CHANGE), 2);
    EXPECT_EQ(text(e), "");
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 0);
    SetWindowText(e, "abc");
    // Room for two characters and the closing zero, so "abc" is cut to "ab" and the returned
    // length is 2.
    char small[3];
    EXPECT_EQ(GetDlgItemText(m_parent, 104, small, sizeof small), 2);
    EXPECT_STREQ(small, "ab");
}

TEST_F(Controls, PasswordFieldShowsOneStarPerCharacterAndNeverTheText) {
    HWND pw = make("Edit", "", WS_BORDER | ES_PASSWORD, 20, 20, 120, 22, 1);
    HWND stars = make("Edit", "***", WS_BORDER, 20, 60, 120, 22, 2);
    HWND clear = make("Edit", "abc", WS_BORDER, 20, 100, 120, 22, 3);
    SetFocus(pw);
    type("abc");
    // With the focus gone there is no caret, which would otherwise make this field differ from the
    // one holding real stars.
    SetFocus(m_parent);
    EXPECT_EQ(text(pw), "abc") << "the program reads what was typed";
    EXPECT_EQ(pixels(pw), pixels(stars));
    // Guards the check above: it shows that stars and letters can be told apart in these pictures
    // at all.
    EXPECT_NE(pixels(pw), pixels(clear));
}

TEST_F(Controls, EditShowsItsCaretOnlyWhileFocused) {
    HWND e = make("Edit", "", WS_BORDER, 20, 20, 120, 22, 1);
    // The field is empty and the inset leaves out the frame, so any pixel in the text colour is
    // the caret.
    EXPECT_EQ(count(e, sys_pixel(COLOR_WINDOWTEXT), 1), 0);
    SetFocus(e);
    const int caret = count(e, sys_pixel(COLOR_WINDOWTEXT), 1);
    EXPECT_GT(caret, 0);
    EXPECT_LT(caret, 22) << "a one-pixel line";
    SetFocus(m_parent);
    EXPECT_EQ(count(e, sys_pixel(COLOR_WINDOWTEXT), 1), 0);
    // Its border, outside its client area, survives the parent painting over it.
    InvalidateRect(m_parent, nullptr, TRUE);
    EXPECT_EQ(at(e, 0, 10), sys_pixel(COLOR_WINDOWFRAME));
    // The last pixel of the 120 x 22 window, the bottom right corner of its frame.
    EXPECT_EQ(at(e, 119, 21), sys_pixel(COLOR_WINDOWFRAME));
}

TEST_F(Controls, ClickPutsTheCaretAtTheClickedCharacterAndTakesTheFocus) {
    constexpr int TEXT_LEFT = 1 + 2;  // the border, then the margin before the text
    HWND e = make("Edit", "hello", WS_BORDER, 20, 20, 200, 22, 1);
    const std::string s = "hello";
    for (int i = 0; i <= 5; ++i) {
        // The focus goes back to the parent each time, so that every click has to win it anew.
        SetFocus(m_parent);
        // The width of the first i characters gives the boundary before character i. At i = 0 this
        // is column 23, the left edge of the "h".
        click_at(20 + TEXT_LEFT + text_width(e, s.substr(0, size_t(i))), 30);
        EXPECT_EQ(GetFocus(), e);
        EXPECT_EQ(sel(e), DWORD(MAKELONG(i, i))) << "boundary " << i;
    }
    // Two pixels into the "h", nearer to its left side, so the caret goes before it. Column 210
    // below is past the text but still in the field, and gives the end.
    click_at(25, 30);
    EXPECT_EQ(sel(e), DWORD(MAKELONG(0, 0)));
    click_at(210, 30);
    EXPECT_EQ(sel(e), DWORD(MAKELONG(5, 5)));
    // A drag selects.
    move(20 + TEXT_LEFT + text_width(e, "h"), 30);
    press();
    // The press set the anchor at boundary 1, and the pointer is now at boundary 4, so "ell" is
    // selected.
    move(20 + TEXT_LEFT + text_width(e, "hell"), 30);
    release();
    EXPECT_EQ(sel(e), DWORD(MAKELONG(1, 4)));
    EXPECT_EQ(GetCapture(), HWND(0));
}

// ---- Statics ----

TEST_F(Controls, StaticIconTakesItsIconsSizeAndHandsBackThePreviousOne) {
    // Made with no size at all, so the 32 x 32 found below can only come from the icon. Its left
    // side must stay at 10.
    HWND s = make("Static", "", SS_ICON, 10, 10, 0, 0, 108);
    HICON bang = LoadIcon(0, IDI_EXCLAMATION), stop = LoadIcon(0, IDI_HAND);
    ASSERT_TRUE(bang);
    // Zero means that there was no icon before. The second STM_SETICON returns the first icon in
    // the same way.
    EXPECT_EQ(SendMessage(s, STM_SETICON, bang.value, 0), 0);
    RECT r;
    GetWindowRect(s, &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(SendMessage(s, STM_GETICON, 0, 0), bang.value);
    // An area of plain face colour would count 1024, so fewer means that something was drawn
    // there.
    EXPECT_LT(count(s, sys_pixel(COLOR_BTNFACE)), 32 * 32) << "the icon is drawn";
    const std::vector<rt::Pixel> exclamation = pixels(s);
    EXPECT_EQ(SendMessage(s, STM_SETICON, stop.value, 0), bang.value);
    EXPECT_NE(pixels(s), exclamation);
}

TEST_F(Controls, StaticTextAlignsAndWrapsAtItsWidth) {
    const char* words = "The screen saver you are using is password protected.";
    HWND left = make("Static", "Password:", SS_LEFT, 10, 10, 200, 20, 1);
    HWND center = make("Static", "Password:", SS_CENTER, 10, 40, 200, 20, 2);
    HWND right = make("Static", "Password:", SS_RIGHT, 10, 70, 200, 20, 3);
    HWND wrapped = make("Static", words, SS_LEFT, 10, 100, 120, 80, 4);
    // Where the ink starts and ends, and on how many rows it lies.
    auto ink = [&](HWND h) {
        rt::Rect r = screen_rect(h);
        // Starting values that any ink replaces. A control without ink keeps 1048576 and -1, which
        // fails the checks on its edges instead of passing unnoticed.
        int first = 1 << 20, last = -1, rows = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            bool row = false;
            for (int x = r.left; x < r.right; ++x)
                if (runtime().display().screen().at(x, y) == sys_pixel(COLOR_WINDOWTEXT)) {
                    first = std::min(first, x - r.left);
                    last = std::max(last, x - r.left);
                    row = true;
                }
            // A row counts once, however much ink is on it.
            rows += row;
        }
        return std::array<int, 3>{first, last, rows};
    };
    const auto l = ink(left), c = ink(center), r = ink(right);
    EXPECT_LT(l[0], 4);
    EXPECT_GT(r[1], 195);
    // The middle of the ink must be within 3 pixels of 100, half the control's width of 200.
    EXPECT_NEAR((c[0] + c[1]) / 2, 100, 3);
    EXPECT_EQ(l[1] - l[0], r[1] - r[0]);
    const auto w = ink(wrapped);
    EXPECT_GT(w[2], 2 * l[2]) << "the long text takes several lines";
    // "&" marks the mnemonic with an underline, unless SS_NOPREFIX.
    HWND mnemonic = make("Static", "&Old", SS_LEFT, 10, 200, 100, 20, 5);
    HWND literal = make("Static", "&Old", SS_LEFT | SS_NOPREFIX, 10, 230, 100, 20, 6);
    HWND bare = make("Static", "Old", SS_LEFT, 10, 260, 100, 20, 7);
    // The "&" itself is not drawn, so both show the same letters and the extra ink is the
    // underline.
    EXPECT_GT(count(mnemonic, sys_pixel(COLOR_WINDOWTEXT)), count(bare, sys_pixel(COLOR_WINDOWTEXT)));
    EXPECT_NE(pixels(literal), pixels(mnemonic));
}

// ---- The look ----

// The controls of the program's dialogs side by side, in the dialogs' font.
// With BRIVEL_SNAPSHOT_DIR set, the panel is written there as controls.png.
TEST_F(Controls, PanelLooksLikeTheDialogs) {
    // A negative height asks for characters of 11 pixels, without the internal leading that a
    // positive height would include.
    HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    std::vector<HWND> all;
    // Gives each control the panel's font and keeps its handle, so that all of them can be
    // destroyed before the font.
    auto add = [&](const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
        HWND c = make(cls, text, style, x, y, w, h, id);
        SendMessage(c, WM_SETFONT, font.value, TRUE);
        all.push_back(c);
        return c;
    };
    add("Button", "Password Options", BS_GROUPBOX, 12, 10, 270, 48, -1);
    HWND check = add("Button", "&Password Protected", BS_AUTOCHECKBOX | WS_TABSTOP, 18, 30, 120, 16, 108);
    HWND set = add("Button", "&Set Password...", BS_PUSHBUTTON | WS_TABSTOP, 174, 26, 99, 26, 109);
    HWND ok = add("Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 12, 70, 60, 23, IDOK);
    add("Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 84, 70, 60, 23, IDCANCEL);
    HWND help = add("Button", "&Help", BS_PUSHBUTTON | WS_TABSTOP, 156, 70, 60, 23, 110);
    HWND icon = add("Static", "", SS_ICON, 12, 104, 0, 0, 111);
    add("Static",
        "The screen saver you are using is password protected.  You must type in the screen saver password to "
        "turn off the screen saver.",
        SS_LEFT, 52, 104, 210, 40, -1);
    add("Static", "&Old Password:", SS_LEFT, 12, 152, 90, 14, 100);
    HWND pw = add("Edit", "", WS_BORDER | ES_PASSWORD | WS_TABSTOP, 104, 150, 120, 22, 107);
    add("Static", "&New Password:", SS_LEFT | WS_DISABLED, 12, 180, 90, 14, 101);
    add("Edit", "disabled", WS_BORDER | WS_DISABLED, 104, 178, 120, 22, 105);
    HWND named = add("Edit", "Brivel", WS_BORDER | ES_AUTOHSCROLL, 104, 206, 120, 22, 106);
    add("Button", "Disabled", BS_PUSHBUTTON | WS_DISABLED, 236, 150, 60, 23, 112);
    SendMessage(icon, STM_SETICON, LoadIcon(0, IDI_EXCLAMATION).value, 0);
    SendMessage(check, BM_SETCHECK, 1, 0);
    SetFocus(named);
    // Selected while this field has the focus, which then moves on. The selection stays set but
    // must not show, as the count of highlight pixels checks below.
    SendMessage(named, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
    SetFocus(pw);
    type("secret");
    SetFocus(help);
    (void)set;

    // A few facts a user would see.
    EXPECT_EQ(at(ok, 1, 11), sys_pixel(COLOR_WINDOWFRAME)) << "OK is the default button";
    // The control is 16 high, so the 13-pixel box starts at row (16 - 13) / 2 = 1 and its middle
    // is at row 7.
    EXPECT_EQ(at(check, 6, 7), sys_pixel(COLOR_WINDOWFRAME)) << "the box is checked";
    EXPECT_EQ(count(named, sys_pixel(COLOR_HIGHLIGHT)), 0) << "a selection without the focus is hidden";
    EXPECT_EQ(text(pw), "secret");

    if (const char* dir = std::getenv("BRIVEL_SNAPSHOT_DIR")) {
        // Called only for what it does on the way: everything is painted and on the screen before
        // the copy is taken. The rectangle itself is not needed.
        screen_rect(m_parent);
        rt::Canvas panel(310, 240);
        panel.copy_from(runtime().display().screen(), {0, 0}, {0, 0}, 310, 240, panel.bounds());
        std::string why;
        EXPECT_TRUE(rt::write_png(panel, std::string(dir) + "/controls.png", &why)) << why;
    }
    // The controls go first, since they still refer to the font. WM_SETFONT does not hand over
    // ownership, so deleting it is left to the test.
    for (HWND c : all) DestroyWindow(c);
    DeleteObject(font);
}

}  // namespace
