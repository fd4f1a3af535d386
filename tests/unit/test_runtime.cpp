// The runtime's services as the saver relies on them: timers, the order of
// the queue, handles of distinct types, resources, drawing and stacking.
#include "runtime_fixture.h"
#include "scrnsave.h"

#include <set>
#include <type_traits>
#include <vector>

// Bitmap and window handles are both two bytes wide, so only their types keep them apart. A bitmap
// does convert to the general HGDIOBJ, which is what lets SelectObject and DeleteObject take one
// without a cast.
static_assert(!std::is_convertible_v<HBITMAP, HWND>, "a bitmap handle must not pass for a window handle");
static_assert(!std::is_convertible_v<HWND, HDC>);
static_assert(std::is_convertible_v<HBITMAP, HGDIOBJ>);
// The 16-bit sizes matter to the tests below: handles, ids and message words have two bytes, long
// parameters and tick counts four.
static_assert(sizeof(HWND) == 2 && sizeof(BOOL) == 2 && sizeof(WPARAM) == 2 && sizeof(UINT) == 2);
static_assert(sizeof(LPARAM) == 4 && sizeof(LRESULT) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4);

namespace {

// Shared by all windows of the class TestWindow, since a window procedure has no other way to
// reach the test. It outlives a test, so whoever reads it has to clear it first.
std::vector<MSG> g_seen;

// Keeps only the four messages that the tests count, so that creation and painting don't disturb
// the expected sizes. The time is the clock's at dispatch, not the one stamped when the message
// was queued, and every message still gets its default processing.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER || msg == WM_USER || msg == WM_CHAR || msg == WM_KEYDOWN)
        g_seen.push_back({hwnd, msg, wParam, lParam, GetTickCount(), {}});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// By default the window covers the whole 640 by 480 screen. It is visible from the start, so
// messages from its creation may be waiting; tests that count messages pump and clear first.
HWND make_window(HINSTANCE inst, DWORD ex_style = 0, int x = 0, int y = 0, int w = 640, int h = 480) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = inst;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "TestWindow";
    RegisterClass(&wc);  // the second registration fails; the class stays
    return CreateWindowEx(ex_style, "TestWindow", "", WS_POPUP | WS_VISIBLE, x, y, w, h, 0, 0, inst, nullptr);
}

}  // namespace

class Timers : public RuntimeTest {
protected:
    // The script gives each test two seconds of virtual time, enough for the latest tick awaited
    // here, at 1000 ms. Once a script has run out GetMessage returns false, so a loop waiting for
    // a tick that never comes still ends.
    Timers() : RuntimeTest(640, 480, "wait 1000\nwait 1000\n") { g_seen.clear(); }
};

TEST_F(Timers, DeliverOnTheVirtualClockWithoutABacklog) {
    HWND w = make_window(instance());
    ASSERT_TRUE(w);
    EXPECT_EQ(SetTimer(w, 7, 100, nullptr), 7);
    // The same window and id replace the timer: it now ticks every 250 ms.
    EXPECT_EQ(SetTimer(w, 7, 250, nullptr), 7);
    MSG m;
    std::vector<DWORD> ticks;
    // The size is tested first, so no further GetMessage moves the clock past the fourth tick.
    while (ticks.size() < 4 && GetMessage(&m, 0, 0, 0)) {
        if (m.message == WM_TIMER) ticks.push_back(GetTickCount());
        DispatchMessage(&m);
    }
    // Had the first SetTimer survived beside the second, ticks at 100 and 200 would come before
    // the one at 250.
    EXPECT_EQ(ticks, (std::vector<DWORD>{250, 500, 750, 1000}));
    // A program that did not look at its queue for a long time gets one
    // tick, not all it missed.
    runtime().user().timers().set(w, 8, 10, nullptr, runtime().user().now() - 1000);
    // The clock stands at 1000 here, so timer 8 was set as if at 0 and a hundred of its 10 ms
    // periods have gone by. The loop counts by id because timer 7 passes the same filter.
    int due = 0;
    while (PeekMessage(&m, 0, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (m.wParam == 8) ++due;
    EXPECT_EQ(due, 1);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
}

namespace {
// A timer procedure gets no pointer of the caller's, so the times it is called with go into a
// global that the test clears.
std::vector<DWORD> g_callback_times;
void CALLBACK OnTick(HWND, UINT msg, UINT, DWORD time) {
    if (msg == WM_TIMER) g_callback_times.push_back(time);
}
}  // namespace

TEST_F(Timers, CallTheirProcedureInsteadOfTheWindow) {
    HWND w = make_window(instance());
    g_callback_times.clear();
    SetTimer(w, 3, 400, OnTick);
    MSG m;
    while (g_callback_times.size() < 2 && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    EXPECT_EQ(g_callback_times, (std::vector<DWORD>{400, 800}));
    // Ticks of a timer with a procedure go through DispatchMessage like the others, so a wrong
    // route would show up in the list that RecordingProc fills.
    for (const MSG& seen : g_seen) EXPECT_NE(seen.message, WM_TIMER) << "the window got a tick meant for the procedure";
}

// A window that goes takes its timers and its posted messages with it, and
// its children's; another window's stay.
TEST_F(Timers, AWindowDestroyedTakesItsOwnAndItsChildrensTimersAndMessages) {
    HWND keep = make_window(instance());
    HWND parent = make_window(instance());
    // For a child window the menu argument is its id, here 1.
    HWND child = CreateWindowEx(0, "TestWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, HMENU(1), instance(),
                                nullptr);
    ASSERT_TRUE(keep && parent && child);
    // The surviving timer is the slowest on purpose: one left over from the parent or the child
    // would tick at 100, well before 300.
    SetTimer(keep, 1, 300, nullptr);
    SetTimer(parent, 1, 100, nullptr);
    SetTimer(child, 2, 100, nullptr);
    PostMessage(child, WM_USER, 7, 0);
    PostMessage(keep, WM_USER, 8, 0);
    DestroyWindow(parent);
    EXPECT_EQ(runtime().user().timers().count(), 1u);
    MSG m;
    // These messages are taken out but not dispatched, so g_seen stays empty and the loop after
    // this one stops at the first timer tick.
    std::vector<WPARAM> posted;
    while (PeekMessage(&m, 0, WM_USER, WM_USER, PM_REMOVE)) posted.push_back(m.wParam);
    EXPECT_EQ(posted, std::vector<WPARAM>{8}) << "a message posted to the child that went is still queued";
    while (g_seen.empty() && GetMessage(&m, 0, 0, 0)) DispatchMessage(&m);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, UINT(WM_TIMER));
    EXPECT_EQ(g_seen[0].hwnd, keep);
    EXPECT_EQ(g_seen[0].time, 300u) << "a timer of a window that went ticked first";
}

class Queue : public RuntimeTest {};

TEST_F(Queue, PostedMessagesComeBeforeInputAndCharactersFollowTheirKey) {
    g_seen.clear();
    HWND w = make_window(instance());
    pump();
    // Drops whatever showing the window brought, so that exactly three messages are expected
    // below.
    g_seen.clear();
    SetFocus(w);
    // The key is delivered before the message is posted, yet the posted one must be seen first:
    // the order comes from the kind of message, not from the time it arrived.
    runtime().user().deliver({rt::InputEvent::Kind::key_down, 'A', 'a'});
    PostMessage(w, WM_USER, 1, 0);
    pump();
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].message, WM_USER);
    EXPECT_EQ(g_seen[1].message, WM_KEYDOWN);
    EXPECT_EQ(g_seen[1].wParam, 'A');
    EXPECT_EQ(g_seen[2].message, WM_CHAR);
    EXPECT_EQ(g_seen[2].wParam, 'a');
}

TEST_F(Queue, QuitEndsTheLoopWithItsCode) {
    PostQuitMessage(42);
    MSG m;
    // GetMessage is false for WM_QUIT but still fills in the message, whose wParam carries the
    // exit code.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.wParam, 42);
}

// The script runs out while a message box runs inside the program's own
// loop: both loops end, and nothing the program posts as it unwinds is
// delivered, since the run is over.
namespace {
std::vector<UINT> g_after_end;
int g_box_result = 0;
LRESULT CALLBACK BoxOnTimer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        // The box runs a loop of its own that dispatches this window's messages too. With the
        // timer still alive, each tick would open another box inside the first.
        KillTimer(hwnd, 1);
        g_box_result = MessageBox(hwnd, "Still there?", "Test", MB_OK);
        // Reached only once the box has returned, which in this test is after the script's end, so
        // the message must never come back as WM_USER.
        PostMessage(hwnd, WM_USER, 0, 0);
        return 0;
    }
    if (msg == WM_USER) g_after_end.push_back(msg);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

class ScriptEnd : public RuntimeTest {
protected:
    // The timer opens the box at 10 ms and nobody answers it, so the script's end at 100 ms is
    // what closes it.
    ScriptEnd() : RuntimeTest(640, 480, "wait 100\n") {}
};

TEST_F(ScriptEnd, UnwindsNestedLoopsAndEndsTheRunWithItsCode) {
    WNDCLASS wc{};
    wc.lpfnWndProc = BoxOnTimer;
    wc.hInstance = instance();
    wc.lpszClassName = "BoxOnTimer";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = CreateWindowEx(0, "BoxOnTimer", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, instance(), nullptr);
    ASSERT_TRUE(SetTimer(w, 1, 10, nullptr));
    g_after_end.clear();
    // A mark that the assignment in BoxOnTimer replaces; finding it afterwards means that
    // MessageBox never returned.
    g_box_result = -2;

    ::testing::internal::CaptureStderr();
    MSG m;
    int dispatched = 0;
    while (GetMessage(&m, 0, 0, 0)) {
        DispatchMessage(&m);
        // Stops the test if the end of the script fails to reach the outer loop, which would
        // otherwise spin forever.
        ASSERT_LT(++dispatched, 1000) << "the loop never ended";
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "brivel: script ended while the program is still running\n");
    EXPECT_EQ(m.message, WM_QUIT);
    // The code 3 reaches the program as the wParam of WM_QUIT and is also kept by the runtime;
    // both must agree.
    EXPECT_EQ(m.wParam, 3);
    EXPECT_EQ(runtime().user().end_code(), 3);
    EXPECT_NE(g_box_result, -2) << "the box's loop did not give back";
    EXPECT_TRUE(g_after_end.empty()) << "a message posted after the end was delivered";
    EXPECT_EQ(runtime().user().now(), 100u);

    // Every look into the queue from now on finds the end, whatever it filters.
    EXPECT_FALSE(GetMessage(&m, w, WM_USER, WM_USER));
    EXPECT_EQ(m.wParam, 3);
    // PeekMessage is true for WM_QUIT where GetMessage is false. The end has been taken from the
    // queue twice by now and is still found, so removing it doesn't use it up.
    EXPECT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    DestroyWindow(w);
}

class Resources : public RuntimeTest {};

TEST_F(Resources, LoadStringCutsToTheLimitLessOne) {
    char buf[40];
    EXPECT_EQ(LoadString(instance(), 1007, buf, sizeof buf), 25);
    EXPECT_STREQ(buf, "Screen Saver.Brivel Saver");
    // A limit of 7 leaves room for 6 characters and the closing zero, and the result counts the
    // characters without it.
    EXPECT_EQ(LoadString(instance(), 1007, buf, 7), 6);
    EXPECT_STREQ(buf, "Screen");
    // Known text shows that a string id not found leaves the buffer untouched rather than emptying
    // it.
    strcpy(buf, "kept");
    EXPECT_EQ(LoadString(instance(), 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "kept");
}

TEST_F(Resources, BitmapsAreFoundWithoutRegardToCase) {
    HBITMAP lower = LoadBitmap(instance(), "titlebmp");
    HBITMAP upper = LoadBitmap(instance(), "BOUNCEDIB");
    ASSERT_TRUE(lower);
    ASSERT_TRUE(upper);
    EXPECT_NE(lower, (HBITMAP)upper);
    BITMAP bm{};
    EXPECT_EQ(GetObject(upper, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 369);
    EXPECT_EQ(bm.bmHeight, 1083);
    EXPECT_FALSE(LoadBitmap(instance(), "nosuchbmp"));
    EXPECT_TRUE(DeleteObject(lower));
    EXPECT_TRUE(DeleteObject(upper));
    // Each load made an object of its own, and a failed load must leave none behind.
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, 0u);
}

// A picture's pixels at a grid of places, read through a memory context.
std::vector<COLORREF> samples(HBITMAP bmp) {
    // The grid is 19 rows by 17 columns, 323 pixels, with the last column at x = 368, the
    // picture's right edge. Of the taller bounce picture it covers only the top 361 rows. The old
    // bitmap is selected back before the context goes, so the caller may select or delete its
    // picture afterwards.
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, bmp);
    std::vector<COLORREF> seen;
    for (int y = 0; y < 361; y += 19)
        for (int x = 0; x < 369; x += 23) seen.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteDC(mem);
    return seen;
}

TEST_F(Resources, APictureIsTheSameLoadedAgainAfterAnotherOneOrADrawingOnACopy) {
    HBITMAP title = LoadBitmap(instance(), "titlebmp");
    BITMAP bm{};
    ASSERT_EQ(GetObject(title, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 369);
    EXPECT_EQ(bm.bmHeight, 361);
    const std::vector<COLORREF> first = samples(title);
    // Guards the comparisons below: a picture that came out in one flat colour would equal itself
    // however badly it was converted.
    EXPECT_GT(std::set<COLORREF>(first.begin(), first.end()).size(), 2u);
    DeleteObject(title);
    // Another picture converted in its place.
    HBITMAP bounce = LoadBitmap(instance(), "bouncedib");
    EXPECT_NE(samples(bounce), first);
    DeleteObject(bounce);
    title = LoadBitmap(instance(), "titlebmp");
    EXPECT_EQ(samples(title), first);
    // Drawing on one load of a picture leaves the others as they were.
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, title);
    RECT all{0, 0, 369, 361};
    FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    // The picture has to leave this context before samples() selects it into another one.
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_EQ(samples(title), std::vector<COLORREF>(first.size(), RGB(255, 255, 255)));
    HBITMAP again = LoadBitmap(instance(), "titlebmp");
    EXPECT_EQ(samples(again), first);
    DeleteObject(again);
    DeleteObject(title);
    EXPECT_EQ(runtime().user().live_counts().gdi_objects, 0u);
}

TEST_F(Resources, ProcInstancesOnlyForExportedProcedures) {
    FARPROC p = MakeProcInstance((FARPROC)ScreenSaverProc, instance());
    EXPECT_EQ(p, (FARPROC)ScreenSaverProc);
    // The pointer comes back unchanged, but the instance is counted until it is freed, so a
    // missing FreeProcInstance can be noticed.
    EXPECT_EQ(runtime().user().live_counts().proc_instances, 1u);
    FreeProcInstance(p);
    EXPECT_EQ(runtime().user().live_counts().proc_instances, 0u);
    // DEFSCREENSAVERPROC is called directly and not exported.
    EXPECT_FALSE(MakeProcInstance((FARPROC)DEFSCREENSAVERPROC, instance()));
    // Exported names are found without regard to case, and a name that isn't exported gives null.
    EXPECT_EQ(GetProcAddress(instance(), "screensaverproc"), (FARPROC)ScreenSaverProc);
    EXPECT_FALSE(GetProcAddress(instance(), "RegisterPenApp"));
}

class Drawing : public RuntimeTest {};

TEST_F(Drawing, AWindowInFrontIsNeverOverdrawn) {
    HWND back = make_window(instance());
    HWND front = make_window(instance(), WS_EX_TOPMOST, 100, 100, 50, 50);
    pump();
    HDC dc = GetDC(front);
    RECT all{0, 0, 50, 50};
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    FillRect(dc, &all, white);
    ReleaseDC(front, dc);
    // The window behind draws grey over the whole screen.
    dc = GetDC(back);
    RECT screen{0, 0, 640, 480};
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    FillRect(dc, &screen, grey);
    ReleaseDC(back, dc);
    DeleteObject(grey);
    // The screen is read only after a flush, which brings the drawing done so far onto it.
    runtime().user().flush();
    const rt::Canvas& shown = runtime().display().screen();
    // The front window covers 100 to 149 both ways, so 120 lies inside it, while 99 and 150 are
    // the first pixels outside on either side.
    EXPECT_EQ(shown.at(120, 120), 0xFFFFFFu);
    EXPECT_EQ(shown.at(99, 120), 0x808080u);
    EXPECT_EQ(shown.at(150, 150), 0x808080u);
    // Once the front window is gone, the picture behind shows.
    DestroyWindow(front);
    runtime().user().flush();
    EXPECT_EQ(runtime().display().screen().at(120, 120), 0x808080u);
    EXPECT_EQ(runtime().user().live_counts().dcs, 0u);
}

TEST_F(Drawing, SelectObjectGivesBackWhatItReplaced) {
    HDC screen = GetDC(make_window(instance()));
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = LoadBitmap(instance(), "TITLEBMP");
    HGDIOBJ first = SelectObject(mem, bmp);
    EXPECT_TRUE(first);
    // The context starts out with a bitmap of its own; putting that one back must return the
    // picture that took its place.
    EXPECT_EQ(SelectObject(mem, first), (HGDIOBJ)bmp);
    // A selected bitmap cannot be deleted; once released it can.
    SelectObject(mem, bmp);
    EXPECT_FALSE(DeleteObject(bmp));
    // Deleting the context releases the picture still selected in it, which is why the same
    // DeleteObject now succeeds.
    DeleteDC(mem);
    EXPECT_TRUE(DeleteObject(bmp));
}

class ShellRules : public RuntimeTest {};

TEST_F(ShellRules, SystemCommandsAreRefusedOnlyWhenComparedWhole) {
    WNDCLASS wc{};
    // The default saver procedure serves as the window procedure itself, so the answers below are
    // its own and not those of ScreenSaverProc.
    wc.lpfnWndProc = DEFSCREENSAVERPROC;
    wc.hInstance = instance();
    wc.lpszClassName = "ShellOnly";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND w = CreateWindowEx(0, "ShellOnly", "", WS_POPUP, 0, 0, 10, 10, 0, 0, instance(), nullptr);
    ASSERT_TRUE(w);
    // A result of 0 alone wouldn't tell a refusal from a close, so IsWindow is asked as well.
    EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(SendMessage(w, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(SendMessage(w, WM_NCACTIVATE, FALSE, 0), 0) << "the saver lets go of the activation";
    EXPECT_NE(SendMessage(w, WM_NCACTIVATE, TRUE, 0), 0);
    // SC_CLOSE with its low bits set is another command: default processing closes.
    SendMessage(w, WM_SYSCOMMAND, SC_CLOSE | 0x0002, 0);
    // SC_CLOSE is 0xF060, so 0xF062 fails the comparison with the whole value. Default processing
    // ignores the low four bits, sees a close and destroys the window.
    EXPECT_FALSE(IsWindow(w));
}

class Pointer : public RuntimeTest {};

// The program's own SetCursorPos is not the user's movement: the display's
// echo of the warp, at the new position, makes no mouse message.
TEST_F(Pointer, AWarpIsNotTakenForTheUsersMovement) {
    g_seen.clear();
    HWND w = make_window(instance());
    pump();
    std::vector<UINT> moves;
    SetCursorPos(100, 120);
    // Stands for the display's echo, at exactly the place that SetCursorPos asked for.
    runtime().user().deliver({rt::InputEvent::Kind::mouse_move, 0, 0, false, rt::MouseButton::left, 100, 120});
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
        if (m.message == WM_MOUSEMOVE) moves.push_back(m.message);
    EXPECT_TRUE(moves.empty());
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 120);
    // A real movement afterwards is one.
    runtime().user().deliver({rt::InputEvent::Kind::mouse_move, 0, 0, false, rt::MouseButton::left, 101, 120});
    int real = 0;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) real += m.message == WM_MOUSEMOVE && m.hwnd == w;
    EXPECT_EQ(real, 1);
    // The cursor stays on the screen.
    SetCursorPos(-5, 9999);
    GetCursorPos(&p);
    // Each coordinate is held to the screen by itself: -5 becomes 0, and 9999 becomes 479, the
    // last row of 480.
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 479);
}
