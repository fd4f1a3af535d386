// The drop-down list ("ComboBox") as a program and a user meet it: its
// messages and their error results, the mouse dropping the list, marking
// and picking an entry, the keyboard moving the choice, the notifications
// in their order, the list closing with the focus, its look, and the
// dialog manager leaving the combo's keys to it while its list is down.
#include "gdi/png.h"
#include "support/control_parent.h"
#include "user/dialog_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What the parent heard from its controls, with the sender's state as it
// was when the notification came.
struct Note {
    // Messages come in the 16-bit layout: wParam is the sender's id, the low word of lParam its
    // window handle and the high word the notification code.
    WORD id;
    WORD code;
    bool dropped;
    int selection;
};
// Points at the running fixture's m_notes and is null otherwise, so ParentProc records nothing
// unless a Combos test is alive.
std::vector<Note>* g_notes = nullptr;

// Asks the sender for its state while the notification is still being handled. That is what lets a
// test tell "told before the list drops" from "told after"; asking once the input is over would
// show just the final state.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && g_notes) {
        const HWND from(LOWORD(lParam));
        g_notes->push_back({wParam, HIWORD(lParam), SendMessage(from, CB_GETDROPPEDSTATE, 0, 0) != 0,
                            int(SendMessage(from, CB_GETCURSEL, 0, 0))});
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The list a combo dropped: the frontmost window of its class, or 0.
HWND dropped_list(rt::User& r) {
    // Walks the windows from front to back and checks both the window and its class for null
    // before reading the name. The zero handle at the end is what tests compare with to say that
    // no list is down.
    for (HWND h : r.windows().z_order())
        if (const rt::Window* w = r.windows().find(h); w && w->window_class && w->window_class->name == "ComboLBox")
            return h;
    return 0;
}

// Text messages go through SendMessagePointer, which takes a real pointer as its last argument;
// messages with plain numbers use SendMessage.
LRESULT send_text(HWND combo, UINT msg, WPARAM wParam, const char* text) {
    return SendMessagePointer(combo, msg, wParam, text);
}

// Each test drives a combo by messages or by simulated input, then checks its state, the
// notifications gathered in m_notes, or pixels of the screen. The pixel helpers rely on
// screen_rect having painted first.
class Combos : public ControlParentTest {
protected:
    // The base class is built while g_notes is still null, so messages ParentProc gets during that
    // time are not recorded.
    Combos() : ControlParentTest("CombosTestParent", ParentProc) { g_notes = &m_notes; }
    // Runs before m_notes and the base class are destroyed, so a notification sent during teardown
    // finds a null pointer and not a dead vector.
    ~Combos() override { g_notes = nullptr; }

    // A drop-down list at 20, 20, 150 wide, with room for its list down to y 140.
    HWND combo(std::vector<const char*> entries, DWORD style = 0, int id = 101) {
        // The height of 120 covers field and list together. Entries go in through CB_ADDSTRING, so
        // with CBS_SORT they end up in sorted order, and nothing is chosen at first.
        HWND c = make("ComboBox", "", CBS_DROPDOWNLIST | WS_TABSTOP | style, 20, 20, 150, 120, id);
        for (const char* e : entries) add(c, e);
        return c;
    }
    LRESULT add(HWND c, const char* text) { return send_text(c, CB_ADDSTRING, 0, text); }
    int sel(HWND c) { return int(SendMessage(c, CB_GETCURSEL, 0, 0)); }
    bool dropped(HWND c) { return SendMessage(c, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // Tests compare this whole sequence, so a notification too many fails them just as a missing
    // or misplaced one does.
    std::vector<WORD> codes() {
        std::vector<WORD> out;
        for (const Note& n : m_notes) out.push_back(n.code);
        return out;
    }
    int count_code(WORD code) {
        return int(std::count_if(m_notes.begin(), m_notes.end(), [&](const Note& n) { return n.code == code; }));
    }

    // Holds Alt down around the key, so that the combo gets it as a system key.
    void alt(uint16_t vk) {
        key_down(VK_MENU);
        key(vk);
        key_up(VK_MENU);
    }
    // The virtual key of a letter is its upper-case ASCII code, so 'a' and 'A' send the same key
    // with different characters. The cast to unsigned char keeps toupper defined for negative
    // values of char.
    void letter(char c) { key(uint16_t(std::toupper(static_cast<unsigned char>(c))), uint8_t(c)); }

    // Where things are on the screen, after painting everything.
    RECT screen_rect(HWND h) {
        // Pending messages are handled first, since they may move or repaint windows; the flush
        // then brings the screen up to date. Pixels read without this step may be stale.
        pump();
        runtime().user().flush();
        RECT r;
        GetWindowRect(h, &r);
        return r;
    }
    rt::Pixel at(int x, int y) { return runtime().display().screen().at(x, y); }
    // Right and bottom edges are not part of the rectangle, as is usual for a RECT.
    int count(const RECT& r, rt::Pixel p) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += at(x, y) == p;
        return n;
    }
    // Measures with the combo's own font, so the expected sizes follow a WM_SETFONT and do not
    // depend on a fixed font height.
    int item_height(HWND c) {
        HDC dc = GetDC(c);
        HFONT font(WORD(SendMessage(c, WM_GETFONT, 0, 0)));
        // When the combo reports no font, the DC keeps its default one and `old` stays zero, so
        // nothing is put back below.
        HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        if (old) SelectObject(dc, old);
        ReleaseDC(c, dc);
        return tm.tmHeight;
    }
    // The middle of row `row` of the dropped list, on the screen.
    POINT row_point(HWND c, int row) {
        // The list must be down, and `row` counts from the first visible row, not from entry 0.
        // The 1 skips the border: with a list top of 42 and rows 16 high, row 2 has its middle at
        // 42 + 1 + 32 + 8 = 83.
        const RECT l = screen_rect(dropped_list(runtime().user()));
        return {int16_t(l.left + 20), int16_t(l.top + 1 + row * item_height(c) + item_height(c) / 2)};
    }
    // The row of the dropped list that shows the highlight, or -1.
    int marked_row(HWND c) {
        // Looks down one column near the left edge, between the borders, for the first highlighted
        // pixel. With rows 16 high, a hit 17 pixels below the list's top gives 16 / 16 = row 1.
        // The row is a visible one, so a marked entry scrolled out of view gives -1.
        const RECT l = screen_rect(dropped_list(runtime().user()));
        for (int y = l.top + 1; y < l.bottom - 1; ++y)
            if (at(l.left + 4, y) == sys_pixel(COLOR_HIGHLIGHT)) return (y - l.top - 1) / item_height(c);
        return -1;
    }

    // Filled through g_notes. Tests clear it before a step to see what that step alone sends.
    std::vector<Note> m_notes;
};

// ---- Messages ----

TEST_F(Combos, EntriesAreAddedInsertedDeletedAndTheChoiceFollowsThem) {
    HWND c = combo({});
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(sel(c), CB_ERR);
    EXPECT_EQ(add(c, "Brivel"), 0);
    EXPECT_EQ(add(c, "apple"), 1) << "unsorted: at the end";
    // Inserting at 1 gives Brivel, Cherry, apple; -1 then appends Date as entry 3. With four
    // entries, 9 lies past the end and is refused.
    EXPECT_EQ(send_text(c, CB_INSERTSTRING, 1, "Cherry"), 1);
    EXPECT_EQ(send_text(c, CB_INSERTSTRING, WPARAM(-1), "Date"), 3);
    EXPECT_EQ(send_text(c, CB_INSERTSTRING, 9, "Nowhere"), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, 0), CB_ERR) << "no text";
    ASSERT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 4);

    char buf[32] = {};
    // Lengths leave out the terminating zero: 6 for "Cherry", 4 for "Date". Index 4 is one past
    // the last entry.
    EXPECT_EQ(SendMessagePointer(c, CB_GETLBTEXT, 1, buf), 6);
    EXPECT_STREQ(buf, "Cherry");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 3, 0), 4);
    EXPECT_EQ(SendMessagePointer(c, CB_GETLBTEXT, 4, buf), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, WPARAM(-1), 0), CB_ERR);

    // The choice is shown as the window's text.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(text(c), "apple");
    // The entries are now Aardvark, Brivel, Cherry, apple, Date, so the choice goes from 2 to 3.
    // Deleting entry 1 below moves it back to 2, still on apple.
    EXPECT_EQ(send_text(c, CB_INSERTSTRING, 0, "Aardvark"), 0);
    EXPECT_EQ(sel(c), 3) << "the choice moves on with its entry";
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 1, 0), 4) << "the entries left";
    EXPECT_EQ(sel(c), 2);
    EXPECT_EQ(text(c), "apple");
    // Deleting the chosen entry does not hand the choice to a neighbour: it clears both the choice
    // and the shown text.
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(sel(c), CB_ERR) << "the chosen entry went";
    EXPECT_EQ(text(c), "");
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 3, 0), CB_ERR);

    // An index that is no entry leaves nothing chosen.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 0, 0), 0);
    // The failed call still has an effect, as the earlier choice of entry 0 is dropped.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(sel(c), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 1, 0), 1);
    // Clearing the choice with -1 also returns CB_ERR, so this result alone does not tell a
    // cleared choice from a bad index.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, WPARAM(-1), 0), CB_ERR);
    EXPECT_EQ(text(c), "");

    // The value needs more than 16 bits, so a store or a return path that cut it to a WORD would
    // show here. Entry 0, which was given no data, reads as 0.
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 1, 0x12345678), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 1, 0), 0x12345678);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_SETITEMDATA, 5, 1), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETITEMDATA, 5, 0), CB_ERR);

    // Something is chosen first, so that the reset has a choice and a text to clear.
    SendMessage(c, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(sel(c), CB_ERR);
    EXPECT_EQ(text(c), "");
    EXPECT_TRUE(m_notes.empty()) << "the program's own changes are not notified";
}

TEST_F(Combos, FindingIgnoresCaseStartsAfterTheGivenEntryAndWraps) {
    HWND c = combo({"Brivel Saver", "Bouncer", "brivel", "Arrows"});
    struct Case {
        UINT msg;
        int start;
        const char* text;
        LRESULT found;
    };
    // The search begins one past `start`, wraps, and looks at `start` itself last: from 0 "BRI"
    // passes over entry 0 and finds 2, while from 3 "ARR" goes all the way round to 3. An exact
    // search for "BRIVEL" passes over "Brivel Saver", which merely begins with it. A start of 99,
    // which is no entry, still finds a match.
    const Case cases[] = {
        {CB_FINDSTRING, -1, "bri", 0},        {CB_FINDSTRING, 0, "BRI", 2},
        {CB_FINDSTRING, 2, "bri", 0},         {CB_FINDSTRING, -1, "b", 0},
        {CB_FINDSTRING, 1, "b", 2},           {CB_FINDSTRING, 3, "ARR", 3},
        {CB_FINDSTRING, -1, "x", CB_ERR},     {CB_FINDSTRINGEXACT, -1, "BRIVEL", 2},
        {CB_FINDSTRINGEXACT, 2, "brivel", 2}, {CB_FINDSTRINGEXACT, -1, "Bri", CB_ERR},
        {CB_FINDSTRING, 99, "arrows", 3},
    };
    for (const Case& k : cases)
        EXPECT_EQ(send_text(c, k.msg, WPARAM(k.start), k.text), k.found)
            << (k.msg == CB_FINDSTRING ? "prefix " : "exact ") << k.text << " after " << k.start;

    // Selecting searches by prefix, so "bou" is enough for "Bouncer".
    EXPECT_EQ(send_text(c, CB_SELECTSTRING, WPARAM(-1), "bou"), 1);
    EXPECT_EQ(sel(c), 1);
    EXPECT_EQ(text(c), "Bouncer");
    EXPECT_EQ(send_text(c, CB_SELECTSTRING, WPARAM(-1), "zz"), CB_ERR);
    EXPECT_EQ(sel(c), 1) << "a failed search leaves the choice";
    // Setting the text chooses the entry that is that text.
    SetWindowText(c, "ARROWS");
    EXPECT_EQ(sel(c), 3);
    // Unlike CB_SELECTSTRING, setting the text needs the whole entry: "Arr" is just a prefix of
    // "Arrows", so it fails and the choice stays.
    EXPECT_EQ(send_text(c, WM_SETTEXT, 0, "Arr"), CB_ERR);
    EXPECT_EQ(sel(c), 3);
    EXPECT_TRUE(m_notes.empty());
}

TEST_F(Combos, SortedComboAddsInOrderAndRefusesEntriesPastItsStore) {
    HWND c = combo({"delta", "Bravo", "charlie", "alpha", "Charlie"}, CBS_SORT);
    // Order ignores case, and equal entries keep the order they were added in, so "charlie" comes
    // before "Charlie".
    const char* order[] = {"alpha", "Bravo", "charlie", "Charlie", "delta"};
    char buf[32];
    for (int i = 0; i < 5; ++i) {
        SendMessagePointer(c, CB_GETLBTEXT, WPARAM(i), buf);
        EXPECT_STREQ(buf, order[i]) << i;
    }
    EXPECT_EQ(send_text(c, CB_INSERTSTRING, 0, "zulu"), 0) << "an insert goes where it is told";

    // The texts share 64 KB, each with its terminating zero.
    HWND big = combo({}, 0, 102);
    // Each of these takes 32001 bytes with its zero, 64002 for the two.
    const std::string half(32000, 'x');
    EXPECT_EQ(add(big, half.c_str()), 0);
    EXPECT_EQ(add(big, half.c_str()), 1);
    // 65535 - 64002 - 1 leaves 1532 characters, which with their zero fill the last 1533 bytes.
    // Even an empty text then has no room, as its zero needs a byte.
    const std::string rest(65535 - 2 * 32001 - 1, 'y');
    EXPECT_EQ(add(big, rest.c_str()), 2) << "fills the store exactly";
    EXPECT_EQ(add(big, ""), CB_ERRSPACE);
    EXPECT_EQ(SendMessage(big, CB_GETCOUNT, 0, 0), 3);
    // A full store is notified although the program made the request itself; successful changes by
    // message send nothing.
    ASSERT_EQ(m_notes.size(), 1u);
    EXPECT_EQ(m_notes[0].id, 102);
    EXPECT_EQ(m_notes[0].code, WORD(CBN_ERRSPACE));
    // At most 32767 entries, however short.
    SendMessage(big, CB_RESETCONTENT, 0, 0);
    // Empty texts take one byte each, 32767 in all, so it is the limit on entries that is met here
    // and not the 64 KB store.
    for (int i = 0; i < 32767; ++i) ASSERT_EQ(add(big, ""), i);
    EXPECT_EQ(add(big, ""), CB_ERRSPACE);
    EXPECT_EQ(SendMessage(big, CB_DELETESTRING, 0, 0), 32766);
    EXPECT_EQ(add(big, ""), 32766) << "room again";
}

TEST_F(Combos, TakesTheHeightOfItsFieldAndLeavesTheRestToItsList) {
    HWND c = combo({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    auto height = [&] {
        const RECT r = screen_rect(c);
        return r.bottom - r.top;
    };
    // The 6 is 2 + 2 pixels of space and 1 + 1 of frame.
    EXPECT_EQ(height(), item_height(c) + 6) << "the text, two pixels above and below, and the frame";
    HFONT big = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    SendMessage(c, WM_SETFONT, big.value, TRUE);
    // Measured again, because the new font changes the height of the rows as well as that of the
    // field.
    const int ih = item_height(c);
    ASSERT_GT(ih, 20);
    EXPECT_EQ(height(), ih + 6) << "a new font, a new height";
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    RECT l = screen_rect(dropped_list(runtime().user()));
    // The field and the list's two border lines come off the 120, and the rest is cut to whole
    // rows. With rows 30 high: 120 - 36 - 2 = 82, room for 2 rows, so the list is 62 high. Rows
    // over 20 high leave room for four at most, so the ten entries set no limit here.
    EXPECT_EQ(l.bottom - l.top, (120 - (ih + 6) - 2) / ih * ih + 2) << "the room it was made with";
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    // Moved to another height by the program: the field stays, the list's room changes.
    MoveWindow(c, 20, 20, 150, 200, TRUE);
    EXPECT_EQ(height(), ih + 6);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    l = screen_rect(dropped_list(runtime().user()));
    // With rows 30 high, 200 - 36 - 2 = 162 gives 5 rows and a list 152 high. The minimum matters
    // if all ten entries would fit.
    EXPECT_EQ(l.bottom - l.top, std::min(10, (200 - (ih + 6) - 2) / ih) * ih + 2);
    // The window goes before the font, which it uses until then.
    DestroyWindow(c);
    DeleteObject(big);
}

// ---- The mouse ----

TEST_F(Combos, APressDropsTheListWhichMarksWhereThePointerGoesAndAClickPicks) {
    HWND c = combo({"One", "Two", "Three"});
    SendMessage(c, CB_SETCURSEL, 0, 0);
    const RECT cr = screen_rect(c);
    EXPECT_LT(cr.bottom - cr.top, 40) << "the control is as high as its field";
    move(60, 28);
    press();
    ASSERT_TRUE(dropped(c));
    EXPECT_EQ(GetFocus(), c);
    // With the capture, the combo gets mouse input from anywhere on the screen, including presses
    // outside the list.
    EXPECT_EQ(GetCapture(), c);
    ASSERT_EQ(codes(), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN}));
    EXPECT_FALSE(m_notes[1].dropped) << "the parent hears of it before the list drops";
    HWND list = dropped_list(runtime().user());
    ASSERT_TRUE(list);
    EXPECT_EQ(GetActiveWindow(), m_parent) << "the list takes no activation";
    EXPECT_EQ(GetWindowWord(list, GWW_HWNDPARENT), m_parent.value) << "owned by the combo's window";
    const RECT lr = screen_rect(list);
    EXPECT_EQ(lr.top, cr.bottom) << "at the combo's bottom edge";
    EXPECT_EQ(lr.left, cr.left);
    EXPECT_EQ(lr.right, cr.right);
    EXPECT_EQ(lr.bottom - lr.top, 3 * item_height(c) + 2) << "as high as its three entries";
    EXPECT_EQ(marked_row(c), 0) << "the choice is marked";

    release();
    EXPECT_TRUE(dropped(c)) << "a release on the field leaves the list down";
    EXPECT_EQ(GetCapture(), c);
    // Worked out now because it needs the list on the screen. Row 2 is the third entry.
    const POINT two = row_point(c, 2);
    move(two.x, two.y);
    EXPECT_EQ(marked_row(c), 2);
    EXPECT_EQ(sel(c), 0) << "marking is not choosing";
    press();
    release();
    EXPECT_FALSE(dropped(c));
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_EQ(sel(c), 2);
    EXPECT_EQ(text(c), "Three");
    // The change is notified last, after the list has closed, while CBN_SELENDOK comes before the
    // closing.
    ASSERT_EQ(codes(), (std::vector<WORD>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(m_notes[2].selection, 2) << "the choice is made when the parent hears CBN_SELENDOK";
    EXPECT_FALSE(m_notes[3].dropped);

    // Pressed on the arrow, dragged onto an entry and released there.
    m_notes.clear();
    move(cr.right - 5, 28);
    press();
    // The button is still held here. The release over an entry picks it, whereas the release on
    // the field earlier left the list down.
    const POINT one = row_point(c, 1);
    move(one.x, one.y);
    release();
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(sel(c), 1);
    // No CBN_SETFOCUS this time, as the combo kept the focus from the first press.
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));

    // Picking the entry already chosen changes nothing.
    m_notes.clear();
    click_at(60, 28);
    const POINT again = row_point(c, 1);
    click_at(again.x, again.y);
    // CBN_SELENDOK tells that the user accepted an entry, not that the choice differs;
    // CBN_SELCHANGE is left out because 1 was chosen before.
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP}));
}

TEST_F(Combos, APressOutsideTheListClosesItWithoutAChangeAndGoesNoFurther) {
    HWND c = combo({"One", "Two", "Three"});
    HWND button = make("Button", "Other", BS_PUSHBUTTON, 250, 20, 80, 24, 7);
    SendMessage(c, CB_SETCURSEL, 1, 0);
    click_at(60, 28);
    ASSERT_TRUE(dropped(c));
    // Marks an entry other than the chosen one, so that taking the mark by mistake would show as a
    // choice of 0.
    const POINT zero = row_point(c, 0);
    move(zero.x, zero.y);
    m_notes.clear();
    // This point lies on the button, which spans 250 to 330 across and 20 to 44 down. Had it
    // received the click, its notification would appear in the codes below.
    click_at(280, 30);
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(sel(c), 1) << "the marked entry is not taken";
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP})) << "and the button heard no click";
    EXPECT_EQ(GetFocus(), c);
    EXPECT_EQ(GetCapture(), HWND(0));
    // A press on the control itself while the list is down closes it too.
    click_at(60, 28);
    ASSERT_TRUE(dropped(c));
    click_at(60, 28);
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(dropped_list(runtime().user()), HWND(0));
    (void)button;
}

TEST_F(Combos, TheListScrollsWhenItHoldsMoreThanFitsKeepingTheChoiceInView) {
    HWND c = combo({"e0",  "e1",  "e2",  "e3",  "e4",  "e5",  "e6",  "e7",  "e8",  "e9",
                    "e10", "e11", "e12", "e13", "e14", "e15", "e16", "e17", "e18", "e19"});
    SetFocus(c);
    key(VK_F4);
    const RECT cr = screen_rect(c);
    const RECT lr = screen_rect(dropped_list(runtime().user()));
    // Same sum as for the list's height: with rows 16 high the field takes 22, and (120 - 22 - 2)
    // / 16 gives 6 rows.
    const int rows = (120 - (cr.bottom - cr.top) - 2) / item_height(c);
    // The checks below need a list of more than one row that still cannot show all 20 entries, or
    // there would be nothing to scroll.
    ASSERT_GT(rows, 1);
    ASSERT_LT(rows, 20);
    EXPECT_EQ(lr.bottom - lr.top, rows * item_height(c) + 2) << "as high as the room allows, in whole entries";
    EXPECT_EQ(at(lr.right - 9, lr.top + 4), sys_pixel(COLOR_BTNFACE)) << "a scroll bar with its arrow box";
    // Nothing is chosen yet, so the first press picks entry 0 and rows + 2 presses end on rows +
    // 1. With 6 rows that is entry 7, two past the first view.
    for (int i = 0; i < rows + 2; ++i) key(VK_DOWN);
    EXPECT_EQ(sel(c), rows + 1);
    EXPECT_EQ(marked_row(c), rows - 1) << "the choice stays in view at the bottom";
    key(VK_HOME);
    EXPECT_EQ(marked_row(c), 0);
    key(VK_NEXT);
    EXPECT_EQ(sel(c), rows - 1) << "a page down moves a list's height less one";
    key(VK_END);
    EXPECT_EQ(sel(c), 19);
    EXPECT_EQ(marked_row(c), rows - 1);
    // The scroll bar's up arrow scrolls a line, and the choice stays.
    click_at(lr.right - 9, lr.top + 4);
    EXPECT_TRUE(dropped(c));
    EXPECT_EQ(marked_row(c), -1) << "scrolled out of view at the bottom";
    EXPECT_EQ(sel(c), 19);
    // The choice goes from 19 to 18. After scrolling up a line, 18 is the last entry in view, so
    // the mark shows on the bottom row again.
    key(VK_UP);
    EXPECT_EQ(marked_row(c), rows - 1);
}

// ---- The keyboard ----

TEST_F(Combos, KeysMoveTheChoiceWhetherTheListIsDownOrNot) {
    HWND c = combo({"Apple", "Banana", "avocado", "Cherry"});
    SetFocus(c);
    // Drops the CBN_SETFOCUS that came with the focus.
    m_notes.clear();
    key(VK_DOWN);
    EXPECT_EQ(sel(c), 0) << "with nothing chosen, the first";
    key(VK_DOWN);
    key(VK_DOWN);
    EXPECT_EQ(text(c), "avocado");
    key(VK_UP);
    EXPECT_EQ(sel(c), 1);
    key(VK_END);
    EXPECT_EQ(sel(c), 3);
    key(VK_DOWN);
    key(VK_HOME);
    key(VK_UP);
    EXPECT_EQ(sel(c), 0);
    EXPECT_FALSE(dropped(c));
    // The choice goes 0, 1, 2, 1, 3 and 0, six changes. Down on the last entry and Up on the first
    // move nothing and add none.
    EXPECT_EQ(count_code(CBN_SELCHANGE), 6) << "one for each change, none at the ends";
    EXPECT_EQ(count_code(CBN_DROPDOWN), 0);

    // A character goes to the next entry starting with it, in either case, from the top after the last.
    struct Step {
        char ch;
        int to;
    };
    // Traced from entry 0: 'a' passes over Apple itself to avocado, 'A' wraps back to Apple, 'b'
    // and 'c' move on. 'C' comes round to the same Cherry and 'z' matches nothing, so four of the
    // six steps are changes, which makes ten in all.
    const Step steps[] = {{'a', 2}, {'A', 0}, {'b', 1}, {'c', 3}, {'C', 3}, {'z', 3}};
    for (const Step& s : steps) {
        letter(s.ch);
        EXPECT_EQ(sel(c), s.to) << s.ch;
    }
    EXPECT_EQ(count_code(CBN_SELCHANGE), 10) << "no change, no notification";

    // Dropped, the same keys move the choice and the mark.
    alt(VK_DOWN);
    ASSERT_TRUE(dropped(c));
    key(VK_UP);
    EXPECT_EQ(sel(c), 2);
    EXPECT_EQ(marked_row(c), 2);
    letter('b');
    EXPECT_EQ(sel(c), 1);
    EXPECT_EQ(marked_row(c), 1);
    EXPECT_TRUE(dropped(c));
}

// Every key that moves the choice, from nothing chosen, from each end and
// from the middle, with the list up and down: clamped at the ends, with a
// notification only for a change.
TEST_F(Combos, EveryMoveKeyStopsAtTheEndsUpOrDown) {
    std::vector<const char*> names;
    std::vector<std::string> store;
    for (int i = 0; i < 20; ++i) store.push_back("e" + std::to_string(i));
    // The pointers are taken after `store` is complete: growing the vector may move its strings,
    // and short ones keep their characters inside the object.
    for (const std::string& n : store) names.push_back(n.c_str());
    HWND c = combo(names);
    SetFocus(c);
    key(VK_F4);
    const RECT cr = screen_rect(c);
    const int rows = (120 - (cr.bottom - cr.top) - 2) / item_height(c);
    key(VK_F4);
    // Makes a page at least two entries, so a page key that moved by one would be noticed.
    ASSERT_GT(rows, 2);
    const int page = rows - 1;
    // From nothing chosen, End goes to the last entry and the other keys to the first. With 6 rows
    // a page is 5: from 0 to 5, from 19 to 14, and from 18 to 19, where it is cut short.
    const struct {
        int from;
        uint16_t vk;
        int to;
    } cases[] = {
        {-1, VK_UP, 0},     {-1, VK_LEFT, 0},  {-1, VK_PRIOR, 0}, {-1, VK_NEXT, 0},  {-1, VK_HOME, 0},
        {-1, VK_DOWN, 0},   {-1, VK_RIGHT, 0}, {-1, VK_END, 19},  {0, VK_UP, 0},     {0, VK_LEFT, 0},
        {0, VK_PRIOR, 0},   {0, VK_HOME, 0},   {0, VK_RIGHT, 1},  {0, VK_NEXT, page}, {19, VK_DOWN, 19},
        {19, VK_RIGHT, 19}, {19, VK_NEXT, 19}, {19, VK_END, 19},  {19, VK_LEFT, 18}, {19, VK_PRIOR, 19 - page},
        {1, VK_PRIOR, 0},   {18, VK_NEXT, 19}, {page, VK_PRIOR, 0}, {19 - page, VK_NEXT, 19}, {7, VK_HOME, 0},
    };
    for (bool down : {false, true}) {
        for (const auto& k : cases) {
            // Sets the starting point without a notification; -1 clears the choice, so no case
            // depends on the one before.
            SendMessage(c, CB_SETCURSEL, WPARAM(k.from), 0);
            if (down) key(VK_F4);
            // After F4, so that the list's dropping is not among the notes and just the move key
            // is judged.
            m_notes.clear();
            key(k.vk);
            EXPECT_EQ(sel(c), k.to) << "from " << k.from << ", key " << k.vk << (down ? ", list down" : "");
            EXPECT_EQ(count_code(CBN_SELCHANGE), k.to == k.from ? 0 : 1)
                << "from " << k.from << ", key " << k.vk << (down ? ", list down" : "");
            EXPECT_EQ(dropped(c), down);
            if (down) key(VK_F4);
        }
    }
}

TEST_F(Combos, AltArrowsAndF4DropAndCloseEnterKeepsEscapePutsBack) {
    HWND c = combo({"One", "Two", "Three", "Four"});
    SendMessage(c, CB_SETCURSEL, 1, 0);
    SetFocus(c);
    m_notes.clear();
    alt(VK_DOWN);
    EXPECT_TRUE(dropped(c));
    EXPECT_EQ(GetCapture(), c);
    alt(VK_DOWN);
    EXPECT_FALSE(dropped(c));
    alt(VK_UP);
    EXPECT_TRUE(dropped(c));
    key(VK_F4);
    EXPECT_FALSE(dropped(c));
    key(VK_F4);
    EXPECT_TRUE(dropped(c));
    // Closing with Alt and an arrow or with F4 counts as accepting, hence CBN_SELENDOK. There is
    // no CBN_SELCHANGE, because nothing moved the choice.
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_DROPDOWN, CBN_SELENDOK,
                                          CBN_CLOSEUP, CBN_DROPDOWN}));

    // Enter keeps what the keys chose.
    key(VK_DOWN);
    m_notes.clear();
    key(VK_RETURN, '\r');
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(sel(c), 2);
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELENDOK, CBN_CLOSEUP}));

    // Escape puts back the entry chosen when the list dropped.
    key(VK_F4);
    key(VK_DOWN);
    EXPECT_EQ(sel(c), 3);
    m_notes.clear();
    key(VK_ESCAPE, 27);
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(sel(c), 2);
    EXPECT_EQ(text(c), "Three");
    // Down had already made 3 the choice and notified it, so going back to 2 is a change of its
    // own, sent after the list has closed.
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(GetCapture(), HWND(0));

    // Enter takes an entry the pointer marked.
    key(VK_F4);
    // The choice is still 2 while the pointer marks row 0, so Enter is seen to take the mark and
    // not the choice.
    const POINT zero = row_point(c, 0);
    move(zero.x, zero.y);
    key(VK_RETURN, '\r');
    EXPECT_EQ(sel(c), 0);
}

// ---- Focus ----

TEST_F(Combos, LosingTheFocusClosesTheListAndIsNotified) {
    HWND c = combo({"One", "Two"});
    HWND other = make("Button", "Other", BS_PUSHBUTTON, 250, 20, 80, 24, 7);
    SetFocus(c);
    key(VK_F4);
    key(VK_DOWN);
    // The handle is kept so that the list can be shown to be destroyed and not just hidden.
    HWND list = dropped_list(runtime().user());
    ASSERT_TRUE(list);
    m_notes.clear();
    SetFocus(other);
    EXPECT_FALSE(dropped(c));
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(GetCapture(), HWND(0));
    EXPECT_EQ(sel(c), 0) << "what the keys chose stays";
    // The codes are those of a cancel, yet the choice is not put back: that is what Escape does,
    // and losing the focus does not. CBN_KILLFOCUS comes after the list has closed.
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_KILLFOCUS}));
    // Disabled or destroyed, it takes its list along too.
    SetFocus(c);
    key(VK_F4);
    EnableWindow(c, FALSE);
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(dropped_list(runtime().user()), HWND(0));
    EnableWindow(c, TRUE);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(dropped(c));
    // Destroyed with the list still down: both the list window and the mouse capture must go with
    // it.
    DestroyWindow(c);
    EXPECT_EQ(dropped_list(runtime().user()), HWND(0));
    EXPECT_EQ(GetCapture(), HWND(0));
}

TEST_F(Combos, TheListNeverBecomesTheActiveWindow) {
    HWND c = combo({"One", "Two"});
    SetFocus(c);
    key(VK_F4);
    HWND list = dropped_list(runtime().user());
    ASSERT_TRUE(list);
    // The window that goes hands the activation on, but not to the list,
    // which would take the focus from the combo.
    ShowWindow(m_parent, SW_HIDE);
    // With the parent hidden, the list is still on the screen, yet nothing becomes active.
    EXPECT_EQ(GetActiveWindow(), HWND(0));
    EXPECT_EQ(GetFocus(), c);
    EXPECT_TRUE(dropped(c));
    ShowWindow(m_parent, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), m_parent);
    EXPECT_EQ(GetFocus(), c);
    SendMessage(c, CB_SHOWDROPDOWN, FALSE, 0);
    // A system key closes the list before the window hears it.
    SetFocus(c);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    m_notes.clear();
    key_down(VK_MENU);
    EXPECT_TRUE(dropped(c)) << "Alt alone leaves it";
    // Alt+Space is a system key the combo has no use for. The list closes as cancelled, unlike
    // with Alt and an arrow, which closes it as accepted.
    key(VK_SPACE, ' ');
    key_up(VK_MENU);
    EXPECT_FALSE(dropped(c));
    EXPECT_EQ(codes(), (std::vector<WORD>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

// ---- The look ----

TEST_F(Combos, FieldArrowAndListPaintAsTheyShould) {
    HWND c = combo({"Brivel Saver", "Bouncer", "Arrows"});
    SendMessage(c, CB_SETCURSEL, 0, 0);
    const RECT r = screen_rect(c);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int mid = r.top + h / 2;
    const rt::Pixel black = sys_pixel(COLOR_WINDOWFRAME), white = sys_pixel(COLOR_WINDOW);
    const rt::Pixel face = sys_pixel(COLOR_BTNFACE), ink = sys_pixel(COLOR_WINDOWTEXT);
    const rt::Pixel band = sys_pixel(COLOR_HIGHLIGHT), band_ink = sys_pixel(COLOR_HIGHLIGHTTEXT);
    // A black frame around all, a white field, and the button at the right.
    EXPECT_EQ(at(r.left, mid), black);
    EXPECT_EQ(at(r.right - 1, mid), black);
    EXPECT_EQ(at(r.left + 40, r.top), black);
    EXPECT_EQ(at(r.left + 40, r.bottom - 1), black);
    EXPECT_EQ(at(r.left + 1, mid), white);
    EXPECT_EQ(at(r.right - 17, mid), black) << "the button's outline parts it from the field";
    EXPECT_EQ(at(r.right - 16, mid - 6), sys_pixel(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(at(r.right - 3, mid + 5), sys_pixel(COLOR_BTNSHADOW));
    // Ends before the button's outline at right - 17, so black pixels of the frame are not counted
    // as text.
    const RECT field{int16_t(r.left + 1), int16_t(r.top + 1), int16_t(r.right - 17), int16_t(r.bottom - 1)};
    const RECT button{int16_t(r.right - 16), int16_t(r.top + 1), int16_t(r.right - 1), int16_t(r.bottom - 1)};
    EXPECT_GT(count(field, ink), 0) << "the chosen entry's text";
    EXPECT_EQ(count(field, band), 0);
    // The glyph: a triangle of 7 + 5 + 3 + 1 pixels and a bar of 7.
    EXPECT_EQ(count(button, sys_pixel(COLOR_BTNTEXT)), 23);
    EXPECT_GT(count(button, face), 0);

    // With the focus, the text is highlighted.
    SetFocus(c);
    // Called for its painting alone; the focus changes the look, and the pixels counted next must
    // be the new ones.
    screen_rect(c);
    // The 20 leaves out the button and margins, the 6 the frame and the space above and below.
    // More than half of that area must be highlighted, which allows for the pixels the text
    // covers.
    EXPECT_GT(count(field, band), (w - 20) * (h - 6) / 2);
    EXPECT_GT(count(field, band_ink), 0);
    // The text has changed to the highlight's own text colour, so none of the ordinary ink is left
    // in the field.
    EXPECT_EQ(count(field, ink), 0);
    EXPECT_EQ(at(r.left + 1, mid), white) << "inside a white margin";

    // Dropped: the list in its black border, the choice marked.
    key(VK_F4);
    const RECT l = screen_rect(dropped_list(runtime().user()));
    const int ih = item_height(c);
    EXPECT_EQ(at(l.left, l.top + 5), black);
    EXPECT_EQ(at(l.right - 1, l.top + 5), black);
    EXPECT_EQ(at(l.left + 5, l.bottom - 1), black);
    const RECT row0{int16_t(l.left + 1), int16_t(l.top + 1), int16_t(l.right - 1), int16_t(l.top + 1 + ih)};
    const RECT row1{int16_t(l.left + 1), int16_t(l.top + 1 + ih), int16_t(l.right - 1), int16_t(l.top + 1 + 2 * ih)};
    EXPECT_GT(count(row0, band), (w - 2) * ih / 2) << "the marked entry";
    EXPECT_GT(count(row0, band_ink), 0);
    EXPECT_EQ(count(row1, band), 0);
    EXPECT_GT(count(row1, ink), 0);
    EXPECT_GT(count(row1, white), (w - 2) * ih / 2);

    // Without the variable set, nothing is written. The picture is for looking at; the pixel
    // checks above do not need it.
    if (const char* dir = std::getenv("BRIVEL_SNAPSHOT_DIR")) {
        rt::Canvas panel(200, 160);
        panel.copy_from(runtime().display().screen(), {0, 0}, {0, 0}, 200, 160, panel.bounds());
        std::string why;
        EXPECT_TRUE(rt::write_png(panel, std::string(dir) + "/combobox.png", &why)) << why;
    }
}

TEST_F(Combos, TheDumpShowsTheChoiceAndWhetherTheListIsDown) {
    HWND c = combo({"One", "Two"});
    SendMessage(c, CB_SETCURSEL, 1, 0);
    // Parses a new dump on each call, so a later call sees the list down. A combo that is not
    // found gives a null value, which fails the comparisons.
    auto entry = [&] {
        const nlohmann::json j = nlohmann::json::parse(runtime().user().dump_state());
        for (const auto& w : j["windows"])
            for (const auto& child : w["children"])
                if (child["hwnd"] == c.value) return child;
        return nlohmann::json();
    };
    nlohmann::json j = entry();
    EXPECT_EQ(j["class"], "ComboBox");
    EXPECT_EQ(j["text"], "Two");
    EXPECT_EQ(j["dropped"], false);
    EXPECT_EQ(j["selection"], 1);
    SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_EQ(entry()["dropped"], true);
}

// ---- In a dialog ----

std::vector<std::pair<WORD, WORD>> g_commands;  // id, code
// Starts at -2 because -1 is CB_ERR, the answer when nothing is chosen; so "OK was not heard"
// stays distinct from "no choice".
int g_selection_at_ok = -2;

// OK just records the combo's choice and leaves the dialog open, so a script can go on after it.
// Cancel ends the dialog with 77, the result the test looks for.
BOOL CALLBACK ComboDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            for (const char* e : {"Alpha", "Beta", "Gamma"}) {
                SendDlgItemMessagePointer(hDlg, 101, CB_ADDSTRING, 0, e);
            }
            // Comes after the entries are added, as choosing an index that does not exist yet
            // would fail.
            SendDlgItemMessage(hDlg, 101, CB_SETCURSEL, 0, 0);
            // TRUE lets the dialog manager give the focus to the first control with a tab stop,
            // here the combo, so the scripts can start with keys.
            return TRUE;
        case WM_COMMAND:
            g_commands.push_back({wParam, HIWORD(lParam)});
            if (wParam == IDOK) g_selection_at_ok = int(SendDlgItemMessage(hDlg, 101, CB_GETCURSEL, 0, 0));
            if (wParam == IDCANCEL) EndDialog(hDlg, 77);
            return TRUE;
        default:
            return FALSE;
    }
}

// One run of the dialog: the input played into it and what must have been heard by the end. Each
// script ends with an Escape that reaches the dialog and closes it.
struct DialogCase {
    const char* name;
    std::string script;
    std::vector<std::pair<WORD, WORD>> commands;  // the combo's notifications and the buttons' commands
    int selection;                                // the combo's choice at the end
};
// Lets GoogleTest name a case in its messages instead of printing the struct's bytes.
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

// The dialog's client area is at 100, 100; the combo at 10, 10 within it,
// 150 wide, and the list may come down to 130.
class ComboInDialog : public RuntimeTest, public ::testing::WithParamInterface<DialogCase> {
protected:
    // The script goes to the runtime as it is built, before the dialog exists. The globals are
    // reset here because they outlive each case.
    ComboInDialog() : RuntimeTest(640, 480, GetParam().script) {
        g_commands.clear();
        g_selection_at_ok = -2;
    }
    int run() {
        // Rectangles are left, top, right, bottom within the client area. The order matters: Tab
        // goes from the combo to OK, which the Tab case relies on.
        const std::vector<rt::DialogControl> controls{
            {{10, 10, 160, 130}, 101, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, "ComboBox", ""},
            {{180, 10, 260, 34}, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Button", "OK"},
            {{180, 40, 260, 64}, IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Button", "Cancel"},
        };
        HWND dlg = rt::make_dialog(runtime().user(), instance(), WS_POPUP | WS_CAPTION | DS_MODALFRAME, "", "Settings",
                                   {100, 100, 380, 260}, 0, 0, false, controls, ComboDialog);
        // Differs from 77, so a dialog that could not be made fails the test at once.
        if (!dlg) return -2;
        return rt::run_dialog(runtime().user(), dlg, 0);
    }
};

// The combo's notifications (focus aside) and the buttons' commands.
std::vector<std::pair<WORD, WORD>> heard() {
    // Focus notifications of the combo are left out, so the cases list just what the keys and
    // clicks bring about; the buttons' commands are kept whatever their code.
    std::vector<std::pair<WORD, WORD>> out;
    for (const auto& [id, code] : g_commands)
        if (id != 101 || (code != CBN_SETFOCUS && code != CBN_KILLFOCUS)) out.push_back({id, code});
    return out;
}

TEST_P(ComboInDialog, KeepsItsKeysWhileDroppedAndLeavesEnterAndEscapeToTheDialogOtherwise) {
    EXPECT_EQ(run(), 77);
    EXPECT_EQ(heard(), GetParam().commands);
    EXPECT_EQ(g_selection_at_ok, GetParam().selection);
}

constexpr WORD OK = IDOK, CANCEL = IDCANCEL, COMBO = 101;
// Pairs of control id and code, in the form ComboDialog records them.
const std::pair<WORD, WORD> DROP{COMBO, CBN_DROPDOWN}, CHANGE{COMBO, CBN_SELCHANGE}, END_OK{COMBO, CBN_SELENDOK},
    END_CANCEL{COMBO, CBN_SELENDCANCEL}, CLOSE{COMBO, CBN_CLOSEUP}, OK_CLICKED{OK, BN_CLICKED},
    CANCEL_CLICKED{CANCEL, BN_CLICKED};

// In the first case the choice goes 0, 1, 2, stays at 2 and returns to 1: four arrows, three
// changes. With Escape it returns from 2 to 0, which is a change after the closing; leaving by Tab
// keeps Gamma, so OK finds 2.
INSTANTIATE_TEST_SUITE_P(Keyboard, ComboInDialog,
                         ::testing::Values(
                             // The combo has the focus: arrows move its choice, not the focus; Enter is OK.
                             DialogCase{"arrows_stay_enter_is_ok",
                                        "key Down\nkey Right\nkey Right\nkey Left\nkey Enter\nkey Escape\n",
                                        {CHANGE, CHANGE, CHANGE, OK_CLICKED, CANCEL_CLICKED},
                                        1},
                             // Dropped, Enter and Escape close the list; then they are the dialog's again.
                             DialogCase{"enter_closes_the_list_first",
                                        "key F4\nkey Down\nkey Enter\nkey Enter\nkey Escape\n",
                                        {DROP, CHANGE, END_OK, CLOSE, OK_CLICKED, CANCEL_CLICKED},
                                        1},
                             DialogCase{"escape_closes_the_list_first",
                                        "key Alt+Down\nkey End\nkey Escape\nkey Enter\nkey Escape\n",
                                        {DROP, CHANGE, END_CANCEL, CLOSE, CHANGE, OK_CLICKED, CANCEL_CLICKED},
                                        0},
                             // Tab still moves the focus on, which closes the list; Space then presses OK.
                             DialogCase{"tab_leaves_the_dropped_list",
                                        "key Alt+Down\ntype g\nkey Tab\nkey Space\nkey Escape\n",
                                        {DROP, CHANGE, END_CANCEL, CLOSE, OK_CLICKED, CANCEL_CLICKED},
                                        2},
                             // The mouse: a click on the field drops the list, one outside it closes it untouched.
                             DialogCase{"click_drops_click_outside_closes",
                                        "click left 150 120\nkey Down\nclick left 300 250\nkey Enter\nkey Escape\n",
                                        {DROP, CHANGE, END_CANCEL, CLOSE, OK_CLICKED, CANCEL_CLICKED},
                                        1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
