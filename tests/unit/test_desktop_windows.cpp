// The runtime's windows on a display that shows each top-level window as a
// window of the desktop's own: what the display is told (which windows,
// where, in which order, which is active, whether one covers the screen),
// what it is asked to show (only the changed parts of each window, in the
// window's coordinates), the change to composing while a window covers the
// whole screen and back, and what the desktop's events do to the windows.
#include "display/headless/headless_display.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {

using rt::Presentation;
using rt::Rect;
using rt::TopWindow;

// A display that keeps each window apart unless one covers the screen, as
// a real one does, and notes everything it is told. The clock, the input
// and the screen canvas are a headless display's.
class DesktopDisplay final : public rt::Display {
public:
    // One call of arrange(). The span is copied into a vector, so a test can read it after the
    // call has returned.
    struct Arrangement {
        std::vector<TopWindow> windows;
        uint16_t active = 0;
        bool covered = false;
    };
    // One call of present_window(), kept apart from later calls; the rectangles are in the
    // window's own coordinates, so a window's top left corner is (0, 0) wherever it stands on the
    // screen.
    struct Shown {
        uint16_t id = 0;
        std::vector<Rect> rects;
    };

    DesktopDisplay(int width, int height) : m_inner(rt::make_headless_display(width, height, "")) {}

    int width() const override { return m_inner->width(); }
    int height() const override { return m_inner->height(); }
    // The answer picks the path that the pixels take next: covered sends them through screen() and
    // present(), anything else through present_window(). The call is noted first, so a test sees
    // both what was told and, in the lists below, what followed from it.
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override {
        arrangements.push_back({{windows.begin(), windows.end()}, active, covered});
        return covered ? Presentation::composed : Presentation::windows;
    }
    rt::Canvas& screen() override { return m_inner->screen(); }
    // Each call adds one round to the list, even one without rectangles, so an empty list means
    // that nothing was composed at all.
    void present(std::span<const Rect> dirty) override {
        composed.push_back({dirty.begin(), dirty.end()});
        m_inner->present(dirty);
    }
    // The check runs in every test that shows a window: the canvas must be exactly as large as the
    // window's rectangle. A null canvas fails the check without being dereferenced, and the test
    // goes on.
    void present_window(const TopWindow& window, std::span<const Rect> dirty) override {
        EXPECT_TRUE(window.pixels && window.pixels->width() == window.rect.width() &&
                    window.pixels->height() == window.rect.height())
            << "window " << window.id << " came without its pixels";
        shown.push_back({window.id, {dirty.begin(), dirty.end()}});
    }
    uint64_t now_ms() override { return m_inner->now_ms(); }
    bool wait(rt::DisplayHost& host, std::optional<uint64_t> deadline) override {
        return m_inner->wait(host, deadline);
    }
    void poll(rt::DisplayHost& host) override { m_inner->poll(host); }
    rt::Point initial_cursor() override { return {0, 0}; }
    void set_cursor_visible(bool) override {}
    void warp_cursor(int, int) override {}
    void set_input_grab(bool) override {}
    void capture_mouse(bool capture) override { captures.push_back(capture); }

    // Filled by the overrides above and read by the tests straight from the display, in the order
    // of the calls.
    std::vector<Arrangement> arrangements;
    std::vector<Shown> shown;
    std::vector<std::vector<Rect>> composed;
    std::vector<bool> captures;

    // Starts a new period of observation, usually after a settle() that has taken in the creation
    // of the windows. The captures are kept, so a test of those should look at the newest entry.
    // References into the other three lists are dead after this.
    void forget() {
        arrangements.clear();
        shown.clear();
        composed.clear();
    }

private:
    std::unique_ptr<rt::Display> m_inner;
};

// Global because a window procedure is a plain function with no fixture to reach. The fixture
// empties this list for each test but not g_moves, which a test must clear itself.
std::vector<UINT> g_syscommands;
std::vector<LPARAM> g_moves;  // the WM_MOVE's of any window

// A system command is noted and goes no further, so a window told SC_CLOSE stays alive and a test
// can go on using it. A move is noted and still gets its default handling.
LRESULT CALLBACK DesktopTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_MOVE) g_moves.push_back(lParam);
    if (msg == WM_SYSCOMMAND) {
        g_syscommands.push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DesktopWindows : public ::testing::Test {
protected:
    static constexpr int SCREEN_W = 640;
    static constexpr int SCREEN_H = 480;

    // The order matters: the directory and the variable are in place before the runtime is made,
    // and the runtime before the class is registered, since the class takes its instance handle
    // from it. The random number in the name keeps runs side by side out of each other's
    // directory.
    DesktopWindows()
        : m_windir(std::filesystem::temp_directory_path() / ("brivel-unit-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(m_windir);
        setenv("BRIVEL_WINDIR", m_windir.c_str(), 1);
        auto display = std::make_unique<DesktopDisplay>(SCREEN_W, SCREEN_H);
        // Taken before the move, because the runtime owns the display from then on. The pointer is
        // good until m_runtime is reset.
        m_display = display.get();
        m_runtime = std::make_unique<rt::Runtime>(std::move(display), g_module_image);
        WNDCLASS wc{};
        wc.lpfnWndProc = DesktopTestProc;
        wc.hInstance = m_runtime->module().instance();
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "DesktopTest";
        RegisterClass(&wc);
        g_syscommands.clear();
    }
    // The runtime goes before its directory does. The error code overload keeps a failed removal
    // from throwing out of the destructor.
    ~DesktopWindows() override {
        m_runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_windir, ec);
    }

    // The size is that of the whole window, and by default it is visible at once. A window made
    // later comes up active and in front of the earlier ones, which the tests rely on for their
    // indexes.
    HWND make(const char* title, int x, int y, int w, int h, HWND owner = 0, DWORD ex_style = 0,
              DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE) {
        return CreateWindowEx(ex_style, "DesktopTest", title, style, x, y, w, h, owner, 0,
                              m_runtime->module().instance(), nullptr);
    }

    // Runs what is ready, then presents, as before the program waits.
    void settle() {
        // Messages go first, so that what their handlers draw is part of what flush() presents.
        MSG m;
        while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        m_runtime->user().flush();
    }

    // The union of what was shown of window `id` since the last forget().
    Rect shown_of(HWND hwnd) const {
        // Starts empty and grows to the bounding rectangle of all the parts, whether they came in
        // one call or several. It stays empty if the window was not shown.
        Rect all;
        for (const auto& s : m_display->shown)
            if (s.id == hwnd.value)
                for (const Rect& r : s.rects) all = all.unite(r);
        return all;
    }

    rt::Runtime& runtime() { return *m_runtime; }

    std::filesystem::path m_windir;
    DesktopDisplay* m_display = nullptr;
    std::unique_ptr<rt::Runtime> m_runtime;
};

TEST_F(DesktopWindows, EachWindowIsShownWithItsOwnPixelsAndOnlyWhatChanged) {
    HWND owner = make("Owner", 10, 10, 200, 100);
    HWND dialog = make("Dialog", 300, 200, 150, 120, owner);
    settle();
    ASSERT_FALSE(m_display->arrangements.empty());
    // Refers into the list that forget() empties, so it may only be used up to that call.
    const auto& a = m_display->arrangements.back();
    ASSERT_EQ(a.windows.size(), 2u);
    // Front to back, where the runtime has them.
    EXPECT_EQ(a.windows[0].id, dialog.value);
    EXPECT_EQ(a.windows[0].owner, owner.value);
    EXPECT_EQ(a.windows[0].rect, (Rect{300, 200, 450, 320}));
    EXPECT_EQ(a.windows[0].title, "Dialog");
    EXPECT_FALSE(a.windows[0].popup);
    EXPECT_EQ(a.windows[1].id, owner.value);
    EXPECT_EQ(a.windows[1].rect, (Rect{10, 10, 210, 110}));
    EXPECT_EQ(a.active, dialog.value);
    EXPECT_FALSE(a.covered);
    EXPECT_EQ(shown_of(dialog), (Rect{0, 0, 150, 120}));
    EXPECT_EQ(shown_of(owner), (Rect{0, 0, 200, 100}));
    EXPECT_TRUE(m_display->composed.empty()) << "the desktop's windows were composed into a screen";

    // Nothing changed: nothing is told or shown.
    m_display->forget();
    settle();
    EXPECT_TRUE(m_display->arrangements.empty());
    EXPECT_TRUE(m_display->shown.empty());

    // A drawing in one window shows that part of that window alone.
    HDC dc = GetDC(owner);
    // The drawing is 20 by 10, or 200 pixels. The limit of 1600 below leaves room for a somewhat
    // larger part, yet is far from the window's 20000.
    RECT r{5, 5, 25, 15};
    FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(owner, dc);
    settle();
    EXPECT_TRUE(m_display->arrangements.empty());
    ASSERT_EQ(m_display->shown.size(), 1u);
    EXPECT_EQ(m_display->shown[0].id, owner.value);
    const Rect part = shown_of(owner);
    EXPECT_FALSE(part.empty());
    EXPECT_LE(part.width() * part.height(), 40 * 40) << "more than the drawing was shown";
}

TEST_F(DesktopWindows, MovingHidingAndActivatingChangeWhatTheDisplayIsTold) {
    HWND first = make("First", 10, 10, 200, 100);
    HWND second = make("Second", 300, 200, 150, 120);
    settle();
    m_display->forget();

    // The first window is behind the second, hence index 1 below. Its new right and bottom edges
    // are 40 + 200 and 60 + 100.
    MoveWindow(first, 40, 60, 200, 100, FALSE);
    settle();
    ASSERT_EQ(m_display->arrangements.size(), 1u);
    EXPECT_EQ(m_display->arrangements[0].windows[1].rect, (Rect{40, 60, 240, 160}));
    m_display->forget();

    SetActiveWindow(first);
    settle();
    ASSERT_EQ(m_display->arrangements.size(), 1u);
    EXPECT_EQ(m_display->arrangements[0].active, first.value);
    EXPECT_EQ(m_display->arrangements[0].windows[0].id, first.value) << "the active window is not in front";
    m_display->forget();

    // Two changes before one settle() must reach the display as a single arrangement, in which the
    // hidden window is left out altogether.
    SetWindowText(first, "Renamed");
    ShowWindow(second, SW_HIDE);
    settle();
    ASSERT_EQ(m_display->arrangements.size(), 1u);
    ASSERT_EQ(m_display->arrangements[0].windows.size(), 1u);
    EXPECT_EQ(m_display->arrangements[0].windows[0].title, "Renamed");
}

TEST_F(DesktopWindows, AWindowCoveringTheScreenIsComposedAndTheWindowsComeBackAfterIt) {
    HWND dialog = make("Dialog", 100, 100, 150, 120);
    settle();
    m_display->forget();

    // Without a caption and exactly as large as the screen, which is what makes the arrangement a
    // covered one.
    HWND saver = make("", 0, 0, SCREEN_W, SCREEN_H, 0, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE);
    settle();
    ASSERT_EQ(m_display->arrangements.size(), 1u);
    EXPECT_TRUE(m_display->arrangements[0].covered);
    EXPECT_TRUE(m_display->shown.empty());
    // Arranged as it comes up, before its first erase, then presented
    // again with what it drew.
    ASSERT_FALSE(m_display->composed.empty());
    Rect composed;
    for (const auto& round : m_display->composed)
        for (const Rect& r : round) composed = composed.unite(r);
    EXPECT_EQ(composed, (Rect{0, 0, SCREEN_W, SCREEN_H})) << "the screen was not composed whole";
    m_display->forget();

    // The dialog has drawn nothing new, but it must be shown whole again once the display goes
    // back to separate windows.
    DestroyWindow(saver);
    settle();
    ASSERT_EQ(m_display->arrangements.size(), 1u);
    EXPECT_FALSE(m_display->arrangements[0].covered);
    EXPECT_TRUE(m_display->composed.empty());
    EXPECT_EQ(shown_of(dialog), (Rect{0, 0, 150, 120})) << "the window was not shown whole again";
}

// With no screen to draw a move's outline on, the window itself follows
// the arrow keys.
TEST_F(DesktopWindows, AMovedWindowFollowsTheKeysItself) {
    HWND w = make("Window", 100, 100, 200, 100);
    settle();
    m_display->forget();
    // Drops the moves left by earlier tests and by the making of this window.
    g_moves.clear();
    // The keys are queued before the move begins, because the move runs its own message loop and
    // returns only when it ends, here at Return.
    for (uint16_t vk : {VK_RIGHT, VK_RIGHT, VK_RETURN})
        for (auto kind : {rt::InputEvent::Kind::key_down, rt::InputEvent::Kind::key_up}) {
            rt::InputEvent e;
            e.kind = kind;
            e.vk = vk;
            runtime().user().deliver(e);
        }
    // Called directly, since the test's window procedure would swallow the command.
    DefWindowProc(w, WM_SYSCOMMAND, SC_MOVE, 0);
    settle();
    // Each arrow press moves the window 8 pixels: 100 to 108, then to 116. Return ends the move
    // without a further WM_MOVE.
    EXPECT_EQ(g_moves, (std::vector<LPARAM>{MAKELONG(108, 100), MAKELONG(116, 100)}));
    EXPECT_TRUE(m_display->composed.empty()) << "an outline was composed";
    ASSERT_FALSE(m_display->arrangements.empty());
    EXPECT_EQ(m_display->arrangements.back().windows[0].rect, (Rect{116, 100, 316, 200}));
}

TEST_F(DesktopWindows, TheMouseCaptureIsPassedOn) {
    HWND w = make("Window", 10, 10, 200, 100);
    settle();
    SetCapture(w);
    settle();
    ASSERT_FALSE(m_display->captures.empty());
    EXPECT_TRUE(m_display->captures.back());
    ReleaseCapture();
    settle();
    EXPECT_FALSE(m_display->captures.back());
}

TEST_F(DesktopWindows, TheDesktopClosesTheWindowItNamesUnlessItIsDisabled) {
    HWND first = make("First", 10, 10, 200, 100);
    HWND second = make("Second", 300, 200, 150, 120);
    settle();
    rt::InputEvent close;
    close.kind = rt::InputEvent::Kind::quit;
    close.window = first.value;  // not the active window
    runtime().user().deliver(close);
    settle();
    EXPECT_EQ(g_syscommands, std::vector<UINT>{SC_CLOSE});
    g_syscommands.clear();

    EnableWindow(first, FALSE);
    runtime().user().deliver(close);
    settle();
    EXPECT_TRUE(g_syscommands.empty()) << "a disabled window took the close";

    // The second window is active and still enabled, so it takes this close although the first one
    // is disabled.
    close.window = 0;  // the display's one window: the active window
    runtime().user().deliver(close);
    settle();
    EXPECT_EQ(g_syscommands, std::vector<UINT>{SC_CLOSE});
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(DesktopWindows, TheDesktopActivatesAWindowOrTheDialogThatADisabledOwnerHas) {
    HWND owner = make("Owner", 10, 10, 200, 100);
    HWND other = make("Other", 300, 200, 150, 120);
    settle();
    ASSERT_EQ(GetActiveWindow(), other);
    rt::InputEvent activate;
    activate.kind = rt::InputEvent::Kind::activate;
    activate.window = owner.value;
    runtime().user().deliver(activate);
    settle();
    EXPECT_EQ(GetActiveWindow(), owner);

    HWND dialog = make("Dialog", 50, 50, 100, 80, owner);
    EnableWindow(owner, FALSE);
    // The new dialog became active when it was made. Activating another window first means that
    // only the desktop's event can bring the dialog forward.
    SetActiveWindow(other);
    settle();
    ASSERT_EQ(GetActiveWindow(), other);
    // The event still names the owner; as that is disabled, its dialog is activated in its place.
    runtime().user().deliver(activate);
    settle();
    EXPECT_EQ(GetActiveWindow(), dialog) << "the disabled owner's dialog did not come forward";
    ASSERT_FALSE(m_display->arrangements.empty());
    EXPECT_EQ(m_display->arrangements.back().windows[0].id, dialog.value);
}

}  // namespace
