// Rectangle helpers, in the platform's 16-bit coordinates.
#include <windows.h>

#include <algorithm>

// Values outside 16 bits wrap: 40000 is stored as -25536.
void WINAPI SetRect(LPRECT rc, int l, int t, int r, int b) {
    if (rc) *rc = {int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}

void WINAPI SetRectEmpty(LPRECT rc) {
    if (rc) *rc = {};
}

void WINAPI CopyRect(LPRECT dst, LPCRECT src) {
    if (dst && src) *dst = *src;
}

// Null counts as empty, and so does a rectangle whose edges have crossed.
BOOL WINAPI IsRectEmpty(LPCRECT rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top ? TRUE : FALSE; }

// Right and bottom edges lie outside, so a point on the border of two adjoining rectangles belongs
// to one of them.
BOOL WINAPI PtInRect(LPCRECT rc, POINT pt) {
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom ? TRUE : FALSE;
}

void WINAPI OffsetRect(LPRECT rc, int x, int y) {
    if (!rc) return;
    rc->left = int16_t(rc->left + x);
    rc->right = int16_t(rc->right + x);
    rc->top = int16_t(rc->top + y);
    rc->bottom = int16_t(rc->bottom + y);
}

// Both sides move, so the width changes by twice x. A negative amount can cross the edges: {0, 0,
// 10, 10} by -6 gives {6, 6, 4, 4}, which IsRectEmpty reports as empty.
void WINAPI InflateRect(LPRECT rc, int x, int y) {
    if (!rc) return;
    rc->left = int16_t(rc->left - x);
    rc->right = int16_t(rc->right + x);
    rc->top = int16_t(rc->top - y);
    rc->bottom = int16_t(rc->bottom + y);
}

BOOL WINAPI IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // Built in a local first, so dst may be the same rectangle as a or b. Rectangles that only
    // touch give an empty result.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = {};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
    if (!dst || !a || !b) return FALSE;
    // An empty operand is left out, or its corner would stretch the result.
    if (IsRectEmpty(a)) {
        *dst = *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(dst) ? FALSE : TRUE;
}

// Compares coordinates, so two empty rectangles at different places are not equal; null equals
// nothing, not even null.
BOOL WINAPI EqualRect(LPCRECT a, LPCRECT b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                               : FALSE;
}
