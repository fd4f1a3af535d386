// The compositor presents only what changed: after every move, raise and
// close of overlapping windows, the screen it keeps up to date must equal a
// screen composed whole from the same windows, so that nothing is left
// behind where a window was (trails) and nothing is missed where it went.
#include "unit/runtime_fixture.h"

#include "user/compositor.h"
#include "gdi/gdi.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A display that only holds a screen to compose into, the desktop's colour
// to begin with.
class CanvasDisplay final : public rt::Display {
public:
    CanvasDisplay(int width, int height, rt::Pixel colour) : m_screen(width, height, colour) {}
    int width() const override { return m_screen.width(); }
    int height() const override { return m_screen.height(); }
    rt::Canvas& screen() override { return m_screen; }
    void present(std::span<const rt::Rect>) override {}
    uint64_t now_ms() override { return 0; }
    bool wait(rt::DisplayHost&, std::optional<uint64_t>) override { return false; }
    void poll(rt::DisplayHost&) override {}
    rt::Point initial_cursor() override { return {}; }
    void set_cursor_visible(bool) override {}
    void warp_cursor(int, int) override {}
    void set_input_grab(bool) override {}

private:
    rt::Canvas m_screen;
};

LRESULT CALLBACK Painted(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hWnd, &ps);
        // A colour of its own for each window, and a mark in one corner so
        // that a copy from the wrong place shows.
        const int id = GetWindowWord(hWnd, GWW_ID);
        HBRUSH fill = CreateSolidBrush(RGB(40 * id, 255 - 30 * id, 90));
        RECT r;
        GetClientRect(hWnd, &r);
        FillRect(dc, &r, fill);
        DeleteObject(fill);
        RECT corner{0, 0, 7, 5};
        FillRect(dc, &corner, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EndPaint(hWnd, &ps);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

class Composing : public RuntimeTest {
protected:
    Composing() : RuntimeTest(320, 240) {
        WNDCLASS wc{};
        wc.lpfnWndProc = Painted;
        wc.hInstance = instance();
        wc.lpszClassName = "Painted";
        EXPECT_TRUE(RegisterClass(&wc));
    }
    HWND make(int id, int x, int y, int w, int h) {
        HWND hwnd = CreateWindow("Painted", "", WS_POPUP | WS_VISIBLE | WS_BORDER, x, y, w, h, 0, HMENU(id), instance(),
                                 nullptr);
        SetWindowWord(hwnd, GWW_ID, WORD(id));
        InvalidateRect(hwnd, nullptr, TRUE);
        return hwnd;
    }
    // The pixels that differ between the screen as presented bit by bit and
    // the same windows composed whole.
    int differences() {
        pump();
        runtime().user().flush();
        const rt::Pixel desktop = rt::Gdi::to_pixel(GetSysColor(COLOR_BACKGROUND));
        CanvasDisplay whole(320, 240, desktop);
        rt::Compositor compositor;
        compositor.set_desktop(desktop);
        compositor.mark({0, 0, 320, 240});
        compositor.compose_and_present(runtime().user().windows(), whole, GetActiveWindow());
        const rt::Canvas& kept = runtime().display().screen();
        int n = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) n += kept.at(x, y) != whole.screen().at(x, y);
        // A window alone over the screen now draws into this compositor's
        // screen, which goes: it gets its pixels back (the runtime's own
        // compositor gives it the runtime's screen again at its next round).
        compositor.unshare_screen(runtime().user().windows(), whole);
        return n;
    }
};

TEST_F(Composing, OnlyTheChangedPartsGiveTheSameScreenAsEverything) {
    HWND a = make(1, 10, 10, 120, 90);
    HWND b = make(2, 60, 40, 120, 90);
    HWND c = make(3, 150, 100, 100, 80);
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(differences(), 0) << "after the windows came up";
    const std::vector<std::pair<std::string, std::function<void()>>> steps{
        {"b activated, over a", [&] { SetActiveWindow(b); }},
        {"a moved right, under b", [&] { MoveWindow(a, 90, 30, 120, 90, TRUE); }},
        {"a activated, raised over b", [&] { SetActiveWindow(a); }},
        {"b dragged a little at a time",
         [&] {
             for (int i = 1; i <= 6; ++i) MoveWindow(b, 60 + 7 * i, 40 + 5 * i, 120, 90, TRUE);
         }},
        {"c resized and moved partly off the screen", [&] { MoveWindow(c, 260, 190, 140, 90, TRUE); }},
        {"b closed", [&] { DestroyWindow(b); }},
        {"c hidden", [&] { ShowWindow(c, SW_HIDE); }},
        {"a closed", [&] { DestroyWindow(a); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        EXPECT_EQ(differences(), 0) << "after: " << what;
    }
    DestroyWindow(c);
}

// A window alone over the whole screen draws straight into it; a window
// over it takes that back (each has pixels of its own again), and its going
// gives it back. The screen is right at every step.
TEST_F(Composing, AWindowAloneOverTheScreenDrawsIntoIt) {
    HWND cover = make(1, 0, 0, 320, 240);
    ASSERT_TRUE(cover);
    auto shares = [&] {
        pump();
        runtime().user().flush();
        const rt::Window* w = runtime().user().windows().find(cover);
        return w && w->surface && w->surface->row(0) == runtime().display().screen().row(0);
    };
    EXPECT_TRUE(shares());
    EXPECT_EQ(differences(), 0);
    HWND over = make(2, 100, 60, 120, 90);
    EXPECT_FALSE(shares()) << "a window over it, and it still draws into the screen";
    EXPECT_EQ(differences(), 0);
    DestroyWindow(over);
    EXPECT_TRUE(shares());
    EXPECT_EQ(differences(), 0);
    // What it draws now is on the screen.
    HDC dc = GetDC(cover);
    RECT r{10, 10, 30, 20};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(cover, dc);
    runtime().user().flush();
    EXPECT_EQ(runtime().display().screen().at(15, 15), rt::rgb_pixel(255, 255, 255));
    EXPECT_EQ(differences(), 0);
    DestroyWindow(cover);
}

}  // namespace
