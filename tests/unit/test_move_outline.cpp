// Moving a window on a composed screen: an inverted halftone outline of the
// window follows the mouse or the arrow keys over everything, the window
// stays put until the move ends and is then placed once; a cancelled move
// leaves it alone; and the outline leaves no trace on the screen.
#include "runtime_fixture.h"
#include "user/dialog_manager.h"
#include "user/user.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Kind = rt::InputEvent::Kind;

constexpr int OUTLINE = 4;  // the outline's thickness

std::vector<LPARAM> g_moves;  // WM_MOVE's of the window being moved
HWND g_moved = 0;
// Called with the message the move loop is about to take, once.
UINT g_watch_message = 0;
WPARAM g_watch_wparam = 0;
std::function<void()> g_on_watch;

DWORD CALLBACK WatchMove(int code, WPARAM, LPMSG msg) {
    if (code == MSGF_MOVE && g_on_watch && msg->message == g_watch_message &&
        (g_watch_message != WM_KEYDOWN || msg->wParam == g_watch_wparam)) {
        const auto call = std::move(g_on_watch);
        g_on_watch = nullptr;
        call();
    }
    return 0;
}

LRESULT CALLBACK MovedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MOVE && hwnd == g_moved) g_moves.push_back(lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL CALLBACK MovedDialog(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
    if (msg == WM_MOVE && hwnd == g_moved) g_moves.push_back(lParam);
    return FALSE;
}

enum class Made { dialog, window };
void PrintTo(Made m, std::ostream* os) {
    *os << (m == Made::dialog ? "a dialog" : "a window");
}

}  // namespace

class MoveOutline : public RuntimeTest, public ::testing::WithParamInterface<Made> {
protected:
    MoveOutline() : RuntimeTest(640, 480) {
        // The last test's window may share its handle with a window made here.
        g_moved = 0;
        g_moves.clear();
        g_on_watch = nullptr;
        WNDCLASS wc{};
        wc.lpfnWndProc = MovedProc;
        wc.hInstance = instance();
        wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
        wc.lpszClassName = "MoveTest";
        RegisterClass(&wc);
        wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "MoveBehind";
        RegisterClass(&wc);
        SetWindowsHook(WH_MSGFILTER, WatchMove);
        // Something behind, over part of the desktop.
        CreateWindow("MoveBehind", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 480, 0, 0, instance(), nullptr);
        if (GetParam() == Made::dialog) {
            const std::vector<rt::DialogControl> controls{
                {{10, 10, 80, 30}, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Button", "OK"},
            };
            m_hwnd = rt::make_dialog(user(), instance(), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "",
                                     "Dialog", {100, 100, 300, 200}, 0, 0, false, controls, MovedDialog);
            ShowWindow(m_hwnd, SW_SHOW);
        } else {
            m_hwnd = CreateWindow("MoveTest", "Window", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100,
                                  200, 120, 0, 0, instance(), nullptr);
        }
        SetActiveWindow(m_hwnd);
        pump();
        g_moved = m_hwnd;
        m_start = rect_of(m_hwnd);
        m_before = screen();
    }
    ~MoveOutline() override { UnhookWindowsHook(WH_MSGFILTER, WatchMove); }

    rt::User& user() { return runtime().user(); }
    void key_event(Kind kind, uint16_t vk) {
        rt::InputEvent e;
        e.kind = kind;
        e.vk = vk;
        user().deliver(e);
    }
    void key(uint16_t vk) {
        key_event(Kind::key_down, vk);
        key_event(Kind::key_up, vk);
    }
    // Alt+Space opens the system menu, and Enter chooses Move, its first item.
    void start_keyboard_move() {
        key_event(Kind::key_down, VK_MENU);
        key(VK_SPACE);
        key_event(Kind::key_up, VK_MENU);
        key(VK_RETURN);
    }
    void move(int x, int y) {
        rt::InputEvent e;
        e.kind = Kind::mouse_move;
        e.x = x;
        e.y = y;
        user().deliver(e);
    }
    void button(Kind kind, rt::MouseButton which = rt::MouseButton::left) {
        rt::InputEvent e;
        e.kind = kind;
        e.button = which;
        user().deliver(e);
    }
    static rt::Rect rect_of(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        return {r.left, r.top, r.right, r.bottom};
    }
    // The screen as it is shown now.
    rt::Canvas screen() {
        user().flush();
        return runtime().display().screen().clone();
    }
    // The screen composed afresh from the windows: what it shows when
    // nothing is left over from before.
    rt::Canvas composed_afresh() {
        user().compositor().mark(runtime().display().screen().bounds());
        return screen();
    }
    // Runs `check` when the move loop is about to take the given message.
    void when_move_takes(UINT message, WPARAM wParam, std::function<void()> check) {
        g_watch_message = message;
        g_watch_wparam = wParam;
        g_on_watch = std::move(check);
    }
    void press_caption_at(int x, int y) {
        move(x, y);
        button(Kind::button_down);
    }
    int caption_y() const { return m_start.top + 8; }

    // Every pixel of `now` against `m_before`: in the outline's band just
    // inside `outline`, the halftone pixels (x + y even) inverted, and all
    // others as they were.
    void expect_outline(const rt::Canvas& now, const rt::Rect& outline) {
        int wrong = 0, inverted = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                const bool in_band =
                    outline.contains({x, y}) && !rt::Rect{outline.left + OUTLINE, outline.top + OUTLINE,
                                                          outline.right - OUTLINE, outline.bottom - OUTLINE}
                                                     .contains({x, y});
                const rt::Pixel was = m_before.at(x, y);
                const rt::Pixel want = in_band && (x + y) % 2 == 0 ? ~was & 0x00FFFFFF : was;
                if (now.at(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << (in_band ? " in" : " off") << " the outline";
                inverted += want != was;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(inverted, 0);
    }
    static int differences(const rt::Canvas& a, const rt::Canvas& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.at(x, y) != b.at(x, y);
        return n;
    }

    HWND m_hwnd = 0;
    rt::Rect m_start;
    rt::Canvas m_before;
};

TEST_P(MoveOutline, ADragShowsTheOutlineAndMovesTheWindowOnceOnRelease) {
    ASSERT_TRUE(m_hwnd);
    const int x0 = m_start.left + 60;
    press_caption_at(x0, caption_y());
    move(x0 + 30, caption_y() + 40);
    move(x0 + 250, caption_y() + 90);  // over the window behind and the desktop
    bool checked = false;
    when_move_takes(WM_LBUTTONUP, 0, [&] {
        checked = true;
        EXPECT_EQ(rect_of(m_hwnd), m_start) << "the window waits for the release";
        EXPECT_TRUE(g_moves.empty());
        expect_outline(screen(), m_start.offset(250, 90));
    });
    button(Kind::button_up);
    pump();
    ASSERT_TRUE(checked);
    EXPECT_EQ(rect_of(m_hwnd), m_start.offset(250, 90));
    ASSERT_EQ(g_moves.size(), 1u);

    // The screen is what the windows show where they are now, and where
    // the window was, the window behind shows again.
    const rt::Canvas after = screen();
    EXPECT_EQ(differences(after, composed_afresh()), 0) << "the outline left a trace";
    EXPECT_EQ(after.at(m_start.left + 20, m_start.top + 40), m_before.at(0, 200));
}

struct CancelWay {
    const char* name;
    UINT message;  // what ends the move
    WPARAM wParam;
};

TEST_P(MoveOutline, AKeyboardMoveShowsTheOutlineAndEscapeOrARightClickLeavesTheWindow) {
    ASSERT_TRUE(m_hwnd);
    for (const CancelWay& way :
         {CancelWay{"escape", WM_KEYDOWN, VK_ESCAPE}, CancelWay{"right click", WM_RBUTTONDOWN, 0}}) {
        SCOPED_TRACE(way.name);
        start_keyboard_move();
        key(VK_RIGHT);
        key(VK_RIGHT);
        key(VK_DOWN);
        bool checked = false;
        when_move_takes(way.message, way.wParam, [&] {
            checked = true;
            EXPECT_EQ(rect_of(m_hwnd), m_start);
            expect_outline(screen(), m_start.offset(16, 8));
        });
        if (way.message == WM_KEYDOWN) {
            key(VK_ESCAPE);
        } else {
            button(Kind::button_down, rt::MouseButton::right);
            button(Kind::button_up, rt::MouseButton::right);
        }
        pump();
        EXPECT_TRUE(checked);
        EXPECT_EQ(rect_of(m_hwnd), m_start);
        EXPECT_TRUE(g_moves.empty());
        EXPECT_EQ(differences(screen(), m_before), 0) << "the screen is as it was";
    }
}

TEST_P(MoveOutline, EnterEndsAKeyboardMoveWithOneMove) {
    ASSERT_TRUE(m_hwnd);
    start_keyboard_move();
    key(VK_LEFT);
    key(VK_UP);
    key(VK_UP);
    key(VK_RETURN);
    pump();
    EXPECT_EQ(rect_of(m_hwnd), m_start.offset(-8, -16));
    EXPECT_EQ(g_moves.size(), 1u);
    EXPECT_EQ(differences(screen(), composed_afresh()), 0) << "the outline left a trace";
}

// A drag along one axis only moves the window along that axis; a drag back
// to where it started moves nothing.
TEST_P(MoveOutline, ADragAlongOneAxisMovesTheWindowAlongItAndOneBackMovesNothing) {
    ASSERT_TRUE(m_hwnd);
    const struct {
        const char* what;
        int dx, dy;
    } drags[] = {{"down only", 0, 37}, {"left only", -23, 0}, {"there and back", 0, 0}};
    rt::Rect at = m_start;
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.what);
        g_moves.clear();
        const int x0 = at.left + 60, y0 = at.top + 8;
        press_caption_at(x0, y0);
        // Each step of the way along one axis: right, to the end's x, to its y.
        move(x0 + 15, y0);
        move(x0 + drag.dx, y0);
        move(x0 + drag.dx, y0 + drag.dy);
        button(Kind::button_up);
        pump();
        at = at.offset(drag.dx, drag.dy);
        EXPECT_EQ(rect_of(m_hwnd), at);
        EXPECT_EQ(g_moves.size(), drag.dx || drag.dy ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, MoveOutline, ::testing::Values(Made::dialog, Made::window),
                         [](const auto& info) { return info.param == Made::dialog ? "Dialog" : "Window"; });
