// A vertical scroll bar that a window draws in its own client area (the help
// window, the drop-down list of a combo box): an arrow box at each end, the
// track between them, and the square thumb in the track where the position
// stands. A press on an arrow scrolls a line, one on the track above or
// below the thumb a page; the window that owns the bar does the scrolling.
#pragma once

#include <windows.h>

#include "gdi/canvas.h"

namespace rt {

constexpr int SCROLL_BAR_WIDTH = 17;

enum class ScrollPart { NONE, LINE_UP, LINE_DOWN, PAGE_UP, PAGE_DOWN, THUMB };

struct ScrollBar {
    Rect bar;     // the whole bar, in client coordinates
    int pos = 0;  // from 0 to max
    int max = 0;

    Rect up_box() const;
    Rect down_box() const;
    Rect thumb() const;
    ScrollPart part_at(Point p) const;
};

void paint_scroll_bar(HDC hdc, const ScrollBar& sb);

}  // namespace rt
