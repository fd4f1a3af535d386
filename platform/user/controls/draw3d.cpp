// The shared 3-D painting of the standard controls.
#include "user/controls/draw3d.h"

namespace rt::draw3d {

namespace {

COLORREF sys(int index) {
    return COLORREF(GetSysColor(index));
}

// Empty and inverted boxes are dropped, because the edges are computed from the control's size: a
// button one pixel wide would ask for a top line from l + 1 to l.
void fill_box(HDC hdc, int left, int top, int right, int bottom, COLORREF color) {
    if (right <= left || bottom <= top) return;
    const RECT r{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
    fill(hdc, r, color);
}

}  // namespace

void fill(HDC hdc, const RECT& r, COLORREF color) {
    // The brush lives only for this call, so callers pass a colour and have nothing to delete.
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
}

// The brush stays the caller's and is not deleted here.
void fill(HDC hdc, const RECT& r, HBRUSH brush) {
    FillRect(hdc, &r, brush);
}

void frame(HDC hdc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FrameRect(hdc, &r, brush);
    DeleteObject(brush);
}

RECT push_button(HDC hdc, const RECT& r, bool is_default, bool pressed) {
    const COLORREF outline = sys(COLOR_WINDOWFRAME);
    const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
    fill(hdc, r, sys(COLOR_BTNFACE));
    // The outline leaves its corner pixels out, which rounds the button.
    fill_box(hdc, l + 1, t, rr - 1, t + 1, outline);
    fill_box(hdc, l + 1, b - 1, rr - 1, b, outline);
    fill_box(hdc, l, t + 1, l + 1, b - 1, outline);
    fill_box(hdc, rr - 1, t + 1, rr, b - 1, outline);
    // What is left inside the outline: a button of 0,0,75,23 gives 1,1,74,22.
    RECT in{int16_t(l + 1), int16_t(t + 1), int16_t(rr - 1), int16_t(b - 1)};
    if (is_default) {
        // The second ring takes one more pixel on each side, so the edges and the face below move
        // inwards with it.
        frame(hdc, in, outline);
        InflateRect(&in, -1, -1);
    }
    if (pressed) {
        const COLORREF shadow = sys(COLOR_BTNSHADOW);
        fill_box(hdc, in.left, in.top, in.right, in.top + 1, shadow);
        fill_box(hdc, in.left, in.top, in.left + 1, in.bottom, shadow);
        RECT face = in;
        // The raised face's inset, then one pixel right and down, so the text moves as the button
        // goes down: for 0,0,75,23 the raised face is 3,3,72,20 and the pressed one 4,4,73,21.
        InflateRect(&face, -2, -2);
        OffsetRect(&face, 1, 1);
        return face;
    }
    // Two pixels of highlight along the top and left, two of shadow along
    // the bottom and right; the shadow meets the highlight on a diagonal.
    const COLORREF light = sys(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = sys(COLOR_BTNSHADOW);
    for (int i = 0; i < 2; ++i) {
        fill_box(hdc, in.left, in.top + i, in.right - 1 - i, in.top + i + 1, light);
        fill_box(hdc, in.left + i, in.top, in.left + i + 1, in.bottom - 1 - i, light);
    }
    // Each line starts one pixel further in than the one before, just where the highlight stopped,
    // so neither colour paints over the other.
    for (int i = 0; i < 2; ++i) {
        fill_box(hdc, in.left + i, in.bottom - 1 - i, in.right, in.bottom - i, shadow);
        fill_box(hdc, in.right - 1 - i, in.top + i, in.right - i, in.bottom, shadow);
    }
    RECT face = in;
    InflateRect(&face, -2, -2);
    return face;
}

void check_box(HDC hdc, int x, int y, UINT check, bool enabled) {
    const COLORREF ink = enabled ? sys(COLOR_WINDOWFRAME) : sys(COLOR_GRAYTEXT);
    const RECT box{int16_t(x), int16_t(y), int16_t(x + CHECK_BOX_SIZE), int16_t(y + CHECK_BOX_SIZE)};
    fill(hdc, box, sys(COLOR_WINDOW));
    frame(hdc, box, ink);
    const int inner = CHECK_BOX_SIZE - 2;
    if (check == 2) {
        fill_box(hdc, x + 1, y + 1, x + 1 + inner, y + 1 + inner, sys(COLOR_BTNFACE));
    } else if (check) {
        // The X runs from corner to corner of the white square.
        for (int k = 0; k < inner; ++k) {
            // With 11 inner pixels k runs from 0 to 10, and the two strokes cross at k = 5, on x +
            // 6.
            SetPixel(hdc, x + 1 + k, y + 1 + k, ink);
            SetPixel(hdc, x + inner - k, y + 1 + k, ink);
        }
    }
}

void window_border(HWND hwnd, COLORREF color) {
    if (!(GetWindowLong(hwnd, GWL_STYLE) & WS_BORDER) || !IsWindowVisible(hwnd)) return;
    RECT r;
    GetWindowRect(hwnd, &r);
    // GetWindowRect answers in screen coordinates, but a window DC starts at the window's own
    // corner: 100,50,180,70 becomes 0,0,80,20.
    OffsetRect(&r, -r.left, -r.top);
    HDC hdc = GetWindowDC(hwnd);
    frame(hdc, r, color);
    ReleaseDC(hwnd, hdc);
}

void fill_background(HDC hdc, const RECT& r, HBRUSH parent_brush) {
    if (parent_brush)
        fill(hdc, r, parent_brush);
    else
        fill(hdc, r, COLORREF(GetSysColor(COLOR_BTNFACE)));
}

}  // namespace rt::draw3d
