// Window frames and the system's keys: hit testing of the frame, caption
// drags, the system menu, the system commands that keys and presses give,
// and the activation rules that the caption shows.
#include "runtime_fixture.h"
#include "user/frame.h"
#include "user/system_menu.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using Kind = rt::InputEvent::Kind;

struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<Seen> g_seen;
HWND g_refuser = 0;            // answers WM_NCACTIVATE(FALSE) with 0
int g_ticks_while_moving = 0;  // timer ticks of any window while a move runs
bool g_moving = false;
bool g_move_done = false;

bool recorded(UINT msg) {
    switch (msg) {
        case WM_SYSCOMMAND:
        case WM_KEYDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_NCMOUSEMOVE:
        case WM_NCLBUTTONDOWN:
        case WM_NCACTIVATE:
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_CLOSE:
            return true;
        default:
            return false;
    }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (recorded(msg)) g_seen.push_back({hwnd, msg, wParam, lParam});
    if (msg == WM_NCACTIVATE && !wParam && hwnd == g_refuser) return 0;
    if (msg == WM_TIMER) {
        if (g_moving) ++g_ticks_while_moving;
        return 0;
    }
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MOVE) {
        g_moving = true;
        const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        g_moving = false;
        g_move_done = true;
        return r;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

std::vector<WPARAM> commands_to(HWND hwnd) {
    std::vector<WPARAM> out;
    for (const Seen& s : g_seen)
        if (s.hwnd == hwnd && s.msg == WM_SYSCOMMAND) out.push_back(s.wParam);
    return out;
}

bool saw(HWND hwnd, UINT msg, WPARAM wParam) {
    return std::any_of(g_seen.begin(), g_seen.end(),
                       [&](const Seen& s) { return s.hwnd == hwnd && s.msg == msg && s.wParam == wParam; });
}

// The message-filter codes the hook saw, and a look at the system menu
// taken when it saw Enter in the menu.
std::vector<int> g_filter_codes;
struct MenuLook {
    bool seen = false;
    int gray_text = 0;    // pixels of the Close line in the greyed-text colour
    int normal_text = 0;  // and in the colours of enabled text
};
MenuLook g_menu_look;
// Called once, with the menu, when the menu's loop first asks the filter.
std::function<void(HWND)> g_when_menu_up;

// The height of a menu item: the system font's and its padding.
int menu_item_height() {
    HDC dc = CreateCompatibleDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    DeleteDC(dc);
    return tm.tmHeight + 4;
}

HWND find_menu(rt::User& rt) {
    for (HWND h : rt.windows().z_order())
        if (const rt::Window* w = rt.windows().find(h); w && w->window_class->name == rt::SYSTEM_MENU_CLASS) return h;
    return 0;
}

DWORD CALLBACK WatchFilter(int code, WPARAM, LPMSG msg) {
    g_filter_codes.push_back(code);
    rt::User& rt = rt::User::get();
    if (code == MSGF_MENU && g_when_menu_up) {
        const auto call = std::move(g_when_menu_up);
        g_when_menu_up = nullptr;
        if (HWND menu = find_menu(rt)) call(menu);
    }
    if (code == MSGF_MENU && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        HWND menu = find_menu(rt);
        if (!menu) return 0;
        rt.flush();
        const rt::Rect c = rt.windows().client_rect(*rt.windows().find(menu));
        const int h = menu_item_height();
        const rt::Rect close_line{c.left, c.top + h, c.right, c.top + 2 * h};  // the second item
        const rt::Pixel gray = rt::Gdi::to_pixel(GetSysColor(COLOR_GRAYTEXT));
        const rt::Pixel menu_text = rt::Gdi::to_pixel(GetSysColor(COLOR_MENUTEXT));
        const rt::Pixel high_text = rt::Gdi::to_pixel(GetSysColor(COLOR_HIGHLIGHTTEXT));
        const rt::Canvas& screen = rt.display().screen();
        g_menu_look = {true, 0, 0};
        for (int y = close_line.top; y < close_line.bottom; ++y)
            for (int x = close_line.left; x < close_line.right; ++x) {
                const rt::Pixel p = screen.at(x, y);
                if (p == gray) ++g_menu_look.gray_text;
                if (p == menu_text || p == high_text) ++g_menu_look.normal_text;
            }
    }
    return 0;
}

constexpr DWORD DIALOG_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

}  // namespace

class Frames : public RuntimeTest {
protected:
    explicit Frames(std::string script = "") : RuntimeTest(640, 480, std::move(script)) {
        g_seen.clear();
        g_refuser = 0;
        g_ticks_while_moving = 0;
        g_moving = g_move_done = false;
        g_filter_codes.clear();
        g_menu_look = {};
        g_when_menu_up = nullptr;
        WNDCLASS wc{};
        wc.lpfnWndProc = FrameProc;
        wc.hInstance = instance();
        wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        wc.lpszClassName = "FrameTest";
        RegisterClass(&wc);
    }
    ~Frames() override {
        if (m_hooked) UnhookWindowsHook(WH_MSGFILTER, WatchFilter);
    }

    HWND make(int x, int y, int w, int h, const char* title = "Frame", DWORD style = DIALOG_STYLE,
              DWORD ex = WS_EX_DLGMODALFRAME) {
        return CreateWindowEx(ex, "FrameTest", title, style, x, y, w, h, 0, 0, instance(), nullptr);
    }
    HWND make_child(HWND parent, int x, int y, int w, int h, DWORD style = WS_BORDER) {
        return CreateWindowEx(0, "FrameTest", "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, HMENU(5),
                              instance(), nullptr);
    }
    void hook() {
        SetWindowsHook(WH_MSGFILTER, WatchFilter);
        m_hooked = true;
    }

    // Input, all of it at the present moment.
    void key(uint16_t vk, bool down) {
        rt::InputEvent e;
        e.kind = down ? Kind::key_down : Kind::key_up;
        e.vk = vk;
        runtime().user().deliver(e);
    }
    // Presses the modifiers in order, then the key, and lets go in reverse.
    void chord(std::initializer_list<uint16_t> mods, uint16_t vk) {
        for (uint16_t m : mods) key(m, true);
        key(vk, true);
        key(vk, false);
        for (auto it = std::rbegin(mods); it != std::rend(mods); ++it) key(*it, false);
    }
    void move(int x, int y) {
        rt::InputEvent e;
        e.kind = Kind::mouse_move;
        e.x = x;
        e.y = y;
        runtime().user().deliver(e);
    }
    void button(bool down) {
        rt::InputEvent e;
        e.kind = down ? Kind::button_down : Kind::button_up;
        runtime().user().deliver(e);
    }

    RECT rect_of(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return r;
    }
    rt::Pixel screen_at(int x, int y) {
        runtime().user().flush();
        return runtime().display().screen().at(x, y);
    }
    static rt::Pixel sys(int index) { return rt::Gdi::to_pixel(GetSysColor(index)); }

    // Runs the program's loop until `done`; a script drives the input.
    template <class F>
    void run_until(F done) {
        MSG m;
        while (!done() && GetMessage(&m, 0, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

private:
    bool m_hooked = false;
};

TEST_F(Frames, HitTestingTellsTheFramesPartsApart) {
    HWND w = make(100, 100, 200, 120);
    const rt::Rect in = rt::WindowManager::frame_insets(DIALOG_STYLE, WS_EX_DLGMODALFRAME);
    const int f = in.left, cap = in.top;  // the frame's width; the caption's underline is row cap - 1
    ASSERT_GT(f, 1);
    ASSERT_GT(cap, f + 10);
    HWND child = make_child(w, 10, 10, 50, 20);
    struct Case {
        int x, y;
        int hit;
        HWND at;
    };
    const Case cases[] = {
        {100, 100, HTBORDER, w},                       // the outer corner
        {100 + f - 1, 150, HTBORDER, w},               // the left side's inner line
        {299, 219, HTBORDER, w},                       // the bottom-right corner
        {200, 219 - f + 1, HTBORDER, w},               // the bottom side
        {100 + f, 100 + f, HTSYSMENU, w},              // the box's corner
        {100 + cap - 1, 100 + cap - 1, HTSYSMENU, w},  // the box's other corner, on the lines
        {100 + cap, 100 + f, HTCAPTION, w},            // just right of the box
        {299 - f, 100 + f, HTCAPTION, w},              // the caption's right end
        {200, 100 + cap - 1, HTCAPTION, w},            // the caption's underline
        {200, 100 + cap, HTCLIENT, w},                 // the client area's first row
        {299 - f, 219 - f, HTCLIENT, w},               // and its last pixel
        {99, 150, HTNOWHERE, w},                       // outside
        {300, 150, HTNOWHERE, w},
        // A bordered child: its border, then its client area.
        {100 + f + 10, 100 + cap + 15, HTBORDER, child},
        {100 + f + 11, 100 + cap + 15, HTCLIENT, child},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int16_t(SendMessage(c.at, WM_NCHITTEST, 0, MAKELONG(c.x, c.y))), c.hit) << c.x << "," << c.y;

    // A modal frame without a caption is all border.
    HWND bare = make(400, 300, 100, 60, "", WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(SendMessage(bare, WM_NCHITTEST, 0, MAKELONG(420, 300 + 1)), HTBORDER);
    EXPECT_EQ(SendMessage(bare, WM_NCHITTEST, 0, MAKELONG(420, 300 + f)), HTCLIENT);
}

TEST_F(Frames, MouseInputTakesTheNonClientFormOnTheFrame) {
    HWND w = make(100, 100, 200, 120);
    const rt::Rect in = rt::WindowManager::frame_insets(DIALOG_STYLE, WS_EX_DLGMODALFRAME);
    move(200, 100 + in.top / 2);  // on the caption
    pump();
    move(210, 160);  // in the client area
    pump();
    std::vector<Seen> mouse;
    for (const Seen& s : g_seen)
        if (s.hwnd == w && (s.msg == WM_NCMOUSEMOVE || s.msg == WM_MOUSEMOVE)) mouse.push_back(s);
    ASSERT_EQ(mouse.size(), 2u);
    EXPECT_EQ(mouse[0].msg, WM_NCMOUSEMOVE);
    EXPECT_EQ(mouse[0].wParam, HTCAPTION);
    EXPECT_EQ(mouse[0].lParam, MAKELONG(200, 100 + in.top / 2));  // the screen point
    EXPECT_EQ(mouse[1].msg, WM_MOUSEMOVE);
    EXPECT_EQ(mouse[1].lParam, MAKELONG(210 - 100 - in.left, 160 - 100 - in.top));  // client coordinates
}

TEST_F(Frames, ACaptionDragMovesTheWindowByTheMousesDeltaAndEscapePutsItBack) {
    HWND w = make(100, 100, 200, 120);
    hook();
    move(200, 110);
    button(true);
    move(215, 130);
    move(230, 150);
    button(false);
    pump();
    EXPECT_EQ(commands_to(w), std::vector<WPARAM>{SC_MOVE | HTCAPTION});
    RECT r = rect_of(w);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 140);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 120);
    EXPECT_NE(std::find(g_filter_codes.begin(), g_filter_codes.end(), MSGF_MOVE), g_filter_codes.end());
    EXPECT_EQ(GetCapture(), HWND(0));

    // Escape during a drag puts the window back where the drag began.
    move(230, 150);
    button(true);
    move(300, 250);
    chord({}, VK_ESCAPE);
    button(false);
    pump();
    r = rect_of(w);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 140);
    EXPECT_FALSE(saw(w, WM_KEYDOWN, VK_ESCAPE)) << "the move loop keeps its keys";
}

class FramesDragScript : public Frames {
protected:
    FramesDragScript() : Frames("move 200 110\npress left\nwait 500\nmove 260 190\nrelease left\n") {}
};

TEST_F(FramesDragScript, OtherWindowsTimersKeepRunningDuringADrag) {
    HWND behind = make(0, 0, 640, 480, "", WS_POPUP | WS_VISIBLE, 0);
    HWND w = make(100, 100, 200, 120);
    SetTimer(behind, 1, 100, nullptr);
    run_until([] { return g_move_done; });
    EXPECT_EQ(g_ticks_while_moving, 5);
    const RECT r = rect_of(w);
    EXPECT_EQ(r.left, 160);
    EXPECT_EQ(r.top, 180);
}

TEST_F(Frames, AltF4ReachesTheTopLevelWindowFromAFocusedChildUnlessCloseIsGreyed) {
    HWND w = make(100, 100, 200, 120);
    HWND child = make_child(w, 10, 10, 80, 20);
    SetFocus(child);
    ASSERT_EQ(GetFocus(), child);
    EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_DISABLED | MF_GRAYED);
    chord({VK_MENU}, VK_F4);
    pump();
    EXPECT_EQ(commands_to(w), std::vector<WPARAM>{SC_CLOSE});
    EXPECT_TRUE(commands_to(child).empty());
    EXPECT_FALSE(saw(w, WM_CLOSE, 0)) << "Close is greyed";
    EXPECT_TRUE(IsWindow(w));

    GetSystemMenu(w, TRUE);  // the standard menu again: Close enabled
    chord({VK_MENU}, VK_F4);
    pump();
    EXPECT_TRUE(saw(w, WM_CLOSE, 0));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Frames, AltTabAndAltShiftTabSwitchBetweenTwoWindows) {
    HWND a = make(50, 50, 200, 100, "A");
    HWND b = make(300, 250, 200, 100, "B");
    ASSERT_EQ(GetActiveWindow(), b);
    chord({VK_MENU}, VK_TAB);
    pump();
    EXPECT_EQ(commands_to(b), std::vector<WPARAM>{SC_NEXTWINDOW});
    EXPECT_EQ(GetActiveWindow(), a);
    chord({VK_MENU, VK_SHIFT}, VK_TAB);
    pump();
    EXPECT_EQ(commands_to(a), std::vector<WPARAM>{SC_PREVWINDOW});
    EXPECT_EQ(GetActiveWindow(), b);

    // A disabled window is passed over: with A disabled there is nowhere to go.
    EnableWindow(a, FALSE);
    chord({VK_MENU}, VK_TAB);
    pump();
    EXPECT_EQ(GetActiveWindow(), b);
}

TEST_F(Frames, CtrlEscBecomesTheTaskListCommandAndNoEscapeKey) {
    HWND w = make(100, 100, 200, 120);
    HWND child = make_child(w, 10, 10, 80, 20);
    SetFocus(child);
    chord({VK_CONTROL}, VK_ESCAPE);
    pump();
    EXPECT_EQ(commands_to(w), std::vector<WPARAM>{SC_TASKLIST});
    EXPECT_FALSE(saw(child, WM_KEYDOWN, VK_ESCAPE));
    EXPECT_TRUE(saw(child, WM_KEYDOWN, VK_CONTROL));
    EXPECT_TRUE(IsWindow(w)) << "the task list command does nothing here";
    EXPECT_EQ(GetActiveWindow(), w);
    // Escape alone is a key as ever.
    chord({}, VK_ESCAPE);
    pump();
    EXPECT_TRUE(saw(child, WM_KEYDOWN, VK_ESCAPE));
}

TEST_F(Frames, ActivationMovesWithNcActivateFirstAndARefusalKeepsIt) {
    HWND a = make(50, 50, 200, 100, "A");
    HWND b = make(300, 250, 200, 100, "B");
    ASSERT_EQ(GetActiveWindow(), b);
    g_seen.clear();
    SetActiveWindow(a);
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : g_seen)
        if (s.msg == WM_NCACTIVATE || s.msg == WM_ACTIVATE || s.msg == WM_SETFOCUS || s.msg == WM_KILLFOCUS)
            order.push_back({s.hwnd, s.msg});
    const std::vector<std::pair<HWND, UINT>> expected{{b, WM_NCACTIVATE}, {b, WM_ACTIVATE},  {a, WM_NCACTIVATE},
                                                      {a, WM_ACTIVATE},   {b, WM_KILLFOCUS}, {a, WM_SETFOCUS}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(GetFocus(), a);

    // A refuses to let go: neither Alt+Tab nor SetActiveWindow moves it.
    g_refuser = a;
    chord({VK_MENU}, VK_TAB);
    pump();
    EXPECT_EQ(commands_to(a), std::vector<WPARAM>{SC_NEXTWINDOW});
    EXPECT_EQ(GetActiveWindow(), a);
    g_seen.clear();
    SetActiveWindow(b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_FALSE(saw(b, WM_NCACTIVATE, TRUE));
    EXPECT_FALSE(saw(b, WM_ACTIVATE, WA_ACTIVE));
    EXPECT_FALSE(saw(a, WM_ACTIVATE, WA_INACTIVE));

    // Hidden, it cannot refuse.
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), b);
}

// After the active window goes the activation passes to its owner, when
// that can have it, or else to the frontmost window that can; and so when
// the program gets it back after the window that let go was hidden.
TEST_F(Frames, TheActivationPassesToTheOwnerOrElseTheFrontmostWindowThatCanHaveIt) {
    HWND other = make(400, 300, 100, 80, "Other");
    HWND owner = make(50, 50, 200, 100, "Owner");
    auto popup = [&] {
        return CreateWindowEx(WS_EX_DLGMODALFRAME, "FrameTest", "Popup", DIALOG_STYLE, 80, 80, 100, 60, owner, 0,
                              instance(), nullptr);
    };
    HWND p = popup();
    ASSERT_EQ(GetActiveWindow(), p);
    ShowWindow(p, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);
    DestroyWindow(p);

    p = popup();
    EnableWindow(owner, FALSE);
    DestroyWindow(p);
    EXPECT_EQ(GetActiveWindow(), other) << "a disabled owner cannot be active";
    EnableWindow(owner, TRUE);

    SetActiveWindow(owner);
    auto focus = [&](Kind kind) {
        rt::InputEvent e;
        e.kind = kind;
        runtime().user().deliver(e);
        pump();
    };
    focus(Kind::focus_out);
    ASSERT_EQ(GetActiveWindow(), HWND(0));
    ShowWindow(owner, SW_HIDE);
    focus(Kind::focus_in);
    EXPECT_EQ(GetActiveWindow(), other) << "a hidden window cannot be active";
}

TEST_F(Frames, TheCaptionShowsWhetherTheWindowIsActive) {
    HWND a = make(50, 50, 200, 100, "A");
    HWND b = make(300, 250, 200, 100, "B");
    const rt::Rect in = rt::WindowManager::frame_insets(DIALOG_STYLE, WS_EX_DLGMODALFRAME);
    // Points on the captions clear of the centred title.
    const int ax = 50 + 200 - in.right - 4, ay = 50 + in.top - 3;
    const int bx = 300 + 200 - in.right - 4, by = 250 + in.top - 3;
    ASSERT_NE(sys(COLOR_ACTIVECAPTION), sys(COLOR_INACTIVECAPTION));
    EXPECT_EQ(screen_at(bx, by), sys(COLOR_ACTIVECAPTION));
    EXPECT_EQ(screen_at(ax, ay), sys(COLOR_INACTIVECAPTION));
    SetActiveWindow(a);
    EXPECT_EQ(screen_at(ax, ay), sys(COLOR_ACTIVECAPTION));
    EXPECT_EQ(screen_at(bx, by), sys(COLOR_INACTIVECAPTION));

    // A window that keeps the activation keeps its active caption.
    g_refuser = a;
    SetActiveWindow(b);
    EXPECT_EQ(screen_at(ax, ay), sys(COLOR_ACTIVECAPTION));
    EXPECT_EQ(screen_at(bx, by), sys(COLOR_INACTIVECAPTION));
}

TEST_F(Frames, TheModalFramesBandTakesTheCaptionsColour) {
    HWND w = make(100, 100, 200, 120);
    const rt::Rect in = rt::WindowManager::frame_insets(DIALOG_STYLE, WS_EX_DLGMODALFRAME);
    const int f = in.left;
    ASSERT_EQ(f, 4);
    ASSERT_NE(sys(COLOR_ACTIVECAPTION), sys(COLOR_INACTIVECAPTION));
    // Across the left side, the right side and the bottom: black, the band
    // two pixels wide, black.
    auto expect_frame = [&](rt::Pixel band, const char* when) {
        const int y = 170, x = 200;
        const rt::Pixel black = sys(COLOR_WINDOWFRAME);
        const std::vector<rt::Pixel> want{black, band, band, black};
        for (int i = 0; i < f; ++i) {
            EXPECT_EQ(screen_at(100 + i, y), want[i]) << when << ", left " << i;
            EXPECT_EQ(screen_at(299 - i, y), want[i]) << when << ", right " << i;
            EXPECT_EQ(screen_at(x, 219 - i), want[i]) << when << ", bottom " << i;
            EXPECT_EQ(screen_at(x, 100 + i), want[i]) << when << ", top " << i;
        }
    };
    expect_frame(sys(COLOR_ACTIVECAPTION), "active");
    HWND other = make(400, 300, 150, 100, "Other");
    ASSERT_EQ(GetActiveWindow(), other);
    expect_frame(sys(COLOR_INACTIVECAPTION), "inactive");
    SetActiveWindow(w);
    expect_frame(sys(COLOR_ACTIVECAPTION), "active again");

    // The caption's underline, and the system-menu box beside the title.
    EXPECT_EQ(screen_at(200, 100 + in.top - 1), sys(COLOR_WINDOWFRAME));
    EXPECT_EQ(screen_at(100 + f + 1, 100 + f + 1), sys(COLOR_BTNFACE));
    EXPECT_EQ(screen_at(100 + in.top - 1, 100 + f + 2), sys(COLOR_WINDOWFRAME)) << "the line right of the box";
}

TEST_F(Frames, AltSpaceOpensTheSystemMenuAndEnterOnCloseClosesTheWindow) {
    HWND w = make(100, 100, 200, 120);
    hook();
    chord({VK_MENU}, VK_SPACE);
    chord({}, VK_DOWN);
    chord({}, VK_RETURN);
    pump();
    EXPECT_EQ(commands_to(w), (std::vector<WPARAM>{SC_KEYMENU, SC_CLOSE}));
    EXPECT_NE(std::find(g_filter_codes.begin(), g_filter_codes.end(), MSGF_MENU), g_filter_codes.end());
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(find_menu(runtime().user()), HWND(0));
    EXPECT_EQ(GetCapture(), HWND(0));
}

class FramesMenuScript : public Frames {
protected:
    FramesMenuScript() : Frames("key Alt+Space\nkey Down\nkey Enter\nkey c\nkey Escape\nkey F12\n") {}
};

TEST_F(FramesMenuScript, CloseGreyedInTheSystemMenuCannotBeChosen) {
    HWND w = make(100, 100, 200, 120);
    EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_DISABLED | MF_GRAYED);
    hook();
    run_until([&] { return saw(w, WM_KEYDOWN, VK_F12) || !IsWindow(w); });
    ASSERT_TRUE(g_menu_look.seen) << "the menu was not up at Enter";
    EXPECT_GT(g_menu_look.gray_text, 0) << "Close is shown greyed";
    EXPECT_EQ(g_menu_look.normal_text, 0);
    EXPECT_EQ(commands_to(w), std::vector<WPARAM>{SC_KEYMENU}) << "neither Enter nor its letter chose Close";
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(find_menu(runtime().user()), HWND(0)) << "Escape closed the menu";
}

// Switch To... in the system menu is Ctrl+Esc: chosen by its letter, by the
// arrow keys (which pass over the separator) or by the mouse, it gives the
// active window the task-list command and nothing else.
struct TaskListWay {
    const char* name;
    std::vector<std::pair<std::vector<uint16_t>, uint16_t>> chords;  // each a chord of modifiers and a key
    bool by_mouse;
    std::vector<WPARAM> commands;
};
void PrintTo(const TaskListWay& w, std::ostream* os) {
    *os << w.name;
}

class SwitchTo : public Frames, public ::testing::WithParamInterface<TaskListWay> {};

TEST_P(SwitchTo, GivesTheTaskListCommandAsCtrlEscDoes) {
    HWND w = make(100, 100, 200, 120);
    HWND child = make_child(w, 10, 10, 80, 20);
    SetFocus(child);
    hook();
    struct Look {
        int line_row_dark = 0, width = 0;  // menu-text pixels of the separator's middle row
        int gap = 0;                       // the widest run of background between label and key
        int key_right = 0;                 // from the client's right edge to the key's last column
    } look;
    if (GetParam().by_mouse) {
        // Opened by a click on the box; a click on the last item chooses it.
        g_when_menu_up = [&](HWND menu) {
            rt::User& rt = runtime().user();
            UpdateWindow(menu);  // its first paint may still be due
            rt.flush();
            const rt::Rect c = rt.windows().client_rect(*rt.windows().find(menu));
            const int h = menu_item_height();
            const rt::Canvas& screen = rt.display().screen();
            const rt::Pixel text = sys(COLOR_MENUTEXT), back = sys(COLOR_MENU);
            look.width = c.width();
            for (int x = c.left; x < c.right; ++x) look.line_row_dark += screen.at(x, c.top + 2 * h + 4) == text;
            // The row of Switch To...'s text, through its middle.
            const int y = c.top + 2 * h + 8 + h / 2;
            int first = -1, last = -1, run = 0;
            for (int x = c.left; x < c.right; ++x) {
                const bool ink = screen.at(x, y) == text || screen.at(x, y + 1) == text || screen.at(x, y - 1) == text;
                if (ink) {
                    if (first >= 0) look.gap = std::max(look.gap, run);
                    if (first < 0) first = x;
                    last = x;
                    run = 0;
                } else if (screen.at(x, y) == back) {
                    ++run;
                }
            }
            look.key_right = c.right - 1 - last;
            move(c.left + 20, c.bottom - 3);
            button(true);
            button(false);
            chord({}, VK_ESCAPE);  // closes the menu should the click have left it open
        };
        move(110, 110);
        button(true);
        button(false);
    }
    for (const auto& [mods, vk] : GetParam().chords) {
        for (uint16_t m : mods) key(m, true);
        key(vk, true);
        key(vk, false);
        for (auto it = mods.rbegin(); it != mods.rend(); ++it) key(*it, false);
    }
    if (!GetParam().by_mouse) chord({}, VK_ESCAPE);  // closes the menu should the keys have left it open
    pump();
    EXPECT_EQ(commands_to(w), GetParam().commands);
    EXPECT_TRUE(commands_to(child).empty());
    EXPECT_TRUE(IsWindow(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(find_menu(runtime().user()), HWND(0));
    EXPECT_FALSE(saw(child, WM_KEYDOWN, 'W')) << "the letter went to the menu";
    if (GetParam().by_mouse) {
        EXPECT_EQ(look.line_row_dark, look.width) << "the separator is a line across the menu";
        EXPECT_GE(look.gap, 16) << "the key stands apart from the label";
        EXPECT_LE(look.key_right, 16) << "the key is at the right edge";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SwitchTo,
    ::testing::Values(TaskListWay{"ctrl_esc", {{{VK_CONTROL}, VK_ESCAPE}}, false, {SC_TASKLIST}},
                      TaskListWay{"alt_space_w", {{{VK_MENU}, VK_SPACE}, {{}, 'W'}}, false, {SC_KEYMENU, SC_TASKLIST}},
                      TaskListWay{"down_twice_past_the_line",
                                  {{{VK_MENU}, VK_SPACE}, {{}, VK_DOWN}, {{}, VK_DOWN}, {{}, VK_RETURN}},
                                  false,
                                  {SC_KEYMENU, SC_TASKLIST}},
                      TaskListWay{"up_from_move",
                                  {{{VK_MENU}, VK_SPACE}, {{}, VK_UP}, {{}, VK_RETURN}},
                                  false,
                                  {SC_KEYMENU, SC_TASKLIST}},
                      TaskListWay{"mouse", {}, true, {SC_MOUSEMENU | HTSYSMENU, SC_TASKLIST}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frames, TheMenusMoveMovesTheWindowByTheArrowKeys) {
    HWND w = make(100, 100, 200, 120);
    chord({VK_MENU}, VK_SPACE);
    chord({}, VK_RETURN);  // Move, the first item
    chord({}, VK_RIGHT);
    chord({}, VK_RIGHT);
    chord({}, VK_DOWN);
    chord({}, VK_RETURN);
    pump();
    EXPECT_EQ(commands_to(w), (std::vector<WPARAM>{SC_KEYMENU, SC_MOVE}));
    const RECT r = rect_of(w);
    EXPECT_EQ(r.left, 116);
    EXPECT_EQ(r.top, 108);
}

TEST_F(Frames, APressOnTheBoxOpensTheMenuAndADoubleClickThereCloses) {
    HWND w = make(100, 100, 200, 120);
    hook();
    // One click opens the menu; a click outside closes it again.
    move(110, 110);
    button(true);
    button(false);
    move(400, 400);
    button(true);
    button(false);
    pump();
    EXPECT_EQ(commands_to(w), std::vector<WPARAM>{SC_MOUSEMENU | HTSYSMENU});
    EXPECT_NE(std::find(g_filter_codes.begin(), g_filter_codes.end(), MSGF_MENU), g_filter_codes.end());
    EXPECT_EQ(find_menu(runtime().user()), HWND(0));
    EXPECT_TRUE(IsWindow(w));

    g_seen.clear();
    move(110, 110);
    button(true);
    button(false);
    button(true);
    button(false);
    pump();
    EXPECT_EQ(commands_to(w), (std::vector<WPARAM>{SC_MOUSEMENU | HTSYSMENU, SC_CLOSE}));
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Frames, APressOnAnInactiveWindowActivatesIt) {
    HWND a = make(50, 50, 200, 100, "A");
    HWND b = make(300, 250, 200, 100, "B");
    ASSERT_EQ(GetActiveWindow(), b);
    move(120, 120);  // A's client area
    button(true);
    button(false);
    pump();
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_TRUE(saw(a, WM_LBUTTONDOWN, MK_LBUTTON));
}
