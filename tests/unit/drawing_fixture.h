// A window on the headless screen to draw text and shapes into, and ways
// to look at what came out: the screen's pixels in the window's client
// coordinates, and the box around the pixels of one colour.
#pragma once

#include "runtime_fixture.h"

#include <set>

class DrawingTest : public RuntimeTest {
protected:
    static constexpr COLORREF PAPER = RGB(0, 128, 0);  // a colour no text or brush here uses

    DrawingTest() {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = instance();
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "DrawingTest";
        RegisterClass(&wc);
        m_window =
            CreateWindowEx(0, "DrawingTest", "", WS_POPUP | WS_VISIBLE, 20, 10, 400, 300, 0, 0, instance(), nullptr);
        pump();
        m_dc = GetDC(m_window);
        paper();
    }
    ~DrawingTest() override {
        if (m_dc) ReleaseDC(m_window, m_dc);
    }

    HWND window() const { return m_window; }
    HDC dc() const { return m_dc; }

    // Fills the whole client area with `color`.
    void paper(COLORREF color = PAPER) {
        HBRUSH b = CreateSolidBrush(color);
        RECT all{0, 0, 400, 300};
        FillRect(m_dc, &all, b);
        DeleteObject(b);
    }

    // The pixel at client coordinates (x, y), as the screen shows it.
    COLORREF at(int x, int y) {
        runtime().user().flush();
        POINT p{int16_t(x), int16_t(y)};
        ClientToScreen(m_window, &p);
        const rt::Pixel px = runtime().display().screen().at(p.x, p.y);
        return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    }

    // The colours found in a client rectangle.
    std::set<COLORREF> colours(const RECT& r) {
        std::set<COLORREF> found;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) found.insert(at(x, y));
        return found;
    }

    // The smallest rectangle around the pixels of `color` within `within`;
    // empty (all zero) when there are none.
    RECT box_of(COLORREF color, const RECT& within = {0, 0, 400, 300}) {
        RECT b{0, 0, 0, 0};
        bool any = false;
        for (int y = within.top; y < within.bottom; ++y)
            for (int x = within.left; x < within.right; ++x) {
                if (at(x, y) != color) continue;
                if (!any) b = {int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
                b.left = std::min<int16_t>(b.left, int16_t(x));
                b.top = std::min<int16_t>(b.top, int16_t(y));
                b.right = std::max<int16_t>(b.right, int16_t(x + 1));
                b.bottom = std::max<int16_t>(b.bottom, int16_t(y + 1));
                any = true;
            }
        return b;
    }

private:
    HWND m_window = 0;
    HDC m_dc = 0;
};
