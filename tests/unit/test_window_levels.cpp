// Windows three levels deep: a popup, a child of it, and a grandchild that
// reaches out past its parent's edge. Coordinates add up through every
// level, a grandchild is drawn and hit only within its parent, and hiding,
// moving or destroying the middle window takes the grandchild with it.
#include "unit/drawing_fixture.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_seen;  // "<name> <message>", in order
std::map<HWND, std::string> g_names;

LRESULT CALLBACK Recording(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto name = g_names.find(hWnd);
    if (name != g_names.end() && msg == WM_LBUTTONDOWN) g_seen.push_back(name->second + " down");
    if (name != g_names.end() && msg == WM_DESTROY) g_seen.push_back(name->second + " destroy");
    if (msg == WM_ERASEBKGND) return 1;
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

class WindowLevels : public RuntimeTest {
protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = Recording;
        wc.hInstance = instance();
        wc.lpszClassName = "Level";
        ASSERT_TRUE(RegisterClass(&wc));
        // The popup at (100, 50); the child at (20, 10) in it, 100x80; the
        // grandchild at (60, 40) in the child, 100x100: its right and bottom
        // parts lie outside the child.
        m_top = CreateWindow("Level", "top", WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, 0, 0, instance(), nullptr);
        m_child = CreateWindow("Level", "child", WS_CHILD | WS_VISIBLE, 20, 10, 100, 80, m_top, HMENU(1), instance(),
                               nullptr);
        m_grand = CreateWindow("Level", "grand", WS_CHILD | WS_VISIBLE, 60, 40, 100, 100, m_child, HMENU(2),
                               instance(), nullptr);
        ASSERT_TRUE(m_top && m_child && m_grand);
        g_names = {{m_top, "top"}, {m_child, "child"}, {m_grand, "grand"}};
        pump();
        fill(m_top, RGB(0, 0, 255));
        fill(m_child, RGB(0, 255, 0));
        g_seen.clear();
    }

    void fill(HWND w, COLORREF colour) {
        HDC dc = GetDC(w);
        HBRUSH b = CreateSolidBrush(colour);
        RECT all{0, 0, 400, 400};
        FillRect(dc, &all, b);
        DeleteObject(b);
        ReleaseDC(w, dc);
    }
    rt::Pixel at(int x, int y) {
        runtime().user().flush();
        return runtime().display().screen().at(x, y);
    }

    HWND m_top = 0, m_child = 0, m_grand = 0;
};

constexpr rt::Pixel BLUE = 0x0000FF, GREEN = 0x00FF00, RED = 0xFF0000;

TEST_F(WindowLevels, CoordinatesAddUpThroughEveryLevel) {
    POINT p{0, 0};
    ClientToScreen(m_grand, &p);
    EXPECT_EQ(p.x, 100 + 20 + 60);
    EXPECT_EQ(p.y, 50 + 10 + 40);
    ScreenToClient(m_child, &p);
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 40);
    RECT r{};
    GetWindowRect(m_grand, &r);
    EXPECT_EQ(r.left, 180);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_EQ(GetParent(m_grand), m_child);
    EXPECT_EQ(GetDlgItem(m_top, 2), HWND(0)) << "a grandchild found as the popup's own item";
    EXPECT_EQ(GetDlgItem(m_child, 2), m_grand);
}

TEST_F(WindowLevels, AGrandchildIsDrawnAndHitOnlyWithinItsParent) {
    fill(m_grand, RGB(255, 0, 0));
    EXPECT_EQ(at(185, 105), RED) << "inside the child";
    EXPECT_EQ(at(215, 135), RED) << "the child's last pixel";
    EXPECT_EQ(at(225, 125), BLUE) << "right of the child: drawn past its parent";
    EXPECT_EQ(at(200, 145), BLUE) << "below the child: drawn past its parent";
    EXPECT_EQ(at(125, 65), GREEN);
    click(190, 110);
    click(230, 110);  // the grandchild's own rectangle, but outside the child
    click(125, 65);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"grand down", "top down", "child down"}));
}

TEST_F(WindowLevels, TheMiddleWindowTakesTheGrandchildAlong) {
    fill(m_grand, RGB(255, 0, 0));
    // Moved: the grandchild moves with it on the screen.
    MoveWindow(m_child, 120, 10, 100, 80, TRUE);
    pump();
    POINT p{0, 0};
    ClientToScreen(m_grand, &p);
    EXPECT_EQ(p.x, 100 + 120 + 60);
    fill(m_grand, RGB(255, 0, 0));
    EXPECT_EQ(at(285, 105), RED);
    // Hidden: the grandchild is not visible and takes no click.
    ShowWindow(m_child, SW_HIDE);
    pump();
    EXPECT_TRUE(IsWindowVisible(m_top));
    EXPECT_FALSE(IsWindowVisible(m_grand));
    click(285, 105);
    EXPECT_EQ(g_seen, std::vector<std::string>{"top down"});
    // Destroyed with the popup: parents hear of it before their children.
    g_seen.clear();
    DestroyWindow(m_top);
    EXPECT_FALSE(IsWindow(m_grand));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"top destroy", "child destroy", "grand destroy"}));
}

}  // namespace
