// The scroll bar drawn in a window's client area: its parts and their look,
// in the grey 3-D of the standard controls. See user/controls/scroll_bar.h.
#include "user/controls/scroll_bar.h"

#include "user/controls/draw3d.h"

#include <algorithm>

namespace rt {

namespace {

// The box is square while the bar is tall enough; capping it at half the height keeps the two
// boxes from overlapping. A bar 17 wide and 20 high gets boxes 10 high.
int box_side(const Rect& bar) {
    return std::min(bar.width(), bar.height() / 2);
}

RECT to_rect(const Rect& r) {
    return {int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

// A raised box with a black triangle pointing up or down in its middle.
void arrow_box(HDC hdc, const Rect& box, bool up) {
    const RECT face = draw3d::push_button(hdc, to_rect(box), false, false);
    const int cx = (face.left + face.right) / 2, cy = (face.top + face.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        // Row i is 2i + 1 pixels wide, so i = 0 draws the tip. Pointing up, the rows run down from
        // cy - 2; pointing down, they run up from cy + 1, and both fill the same four rows.
        const int y = up ? cy - 2 + i : cy + 1 - i;
        draw3d::fill(hdc, {int16_t(cx - i), int16_t(y), int16_t(cx + i + 1), int16_t(y + 1)}, RGB(0, 0, 0));
    }
}

}  // namespace

Rect ScrollBar::up_box() const {
    return {bar.left, bar.top, bar.right, bar.top + box_side(bar)};
}

Rect ScrollBar::down_box() const {
    return {bar.left, bar.bottom - box_side(bar), bar.right, bar.bottom};
}

Rect ScrollBar::thumb() const {
    const Rect track{bar.left, up_box().bottom, bar.right, down_box().top};
    const int side = std::min(bar.width(), track.height());
    const int room = track.height() - side;
    // A bar 17 by 200 has a track of 166 and a thumb of 17, which leaves 149 to move in; pos 50 of
    // max 100 puts the thumb 74 below the track's top. The product is taken in 64 bits so that a
    // large pos cannot overflow it, and a max of 0 skips the division.
    const int top = track.top + (max > 0 ? int(int64_t(room) * std::clamp(pos, 0, max) / max) : 0);
    return {bar.left, top, bar.right, top + side};
}

ScrollPart ScrollBar::part_at(Point p) const {
    if (!bar.contains(p)) return ScrollPart::NONE;
    if (up_box().contains(p)) return ScrollPart::LINE_UP;
    if (down_box().contains(p)) return ScrollPart::LINE_DOWN;
    const Rect t = thumb();
    if (t.contains(p)) return ScrollPart::THUMB;
    // Past the arrow boxes and the thumb only the track is left, so comparing with the thumb's top
    // is enough.
    return p.y < t.top ? ScrollPart::PAGE_UP : ScrollPart::PAGE_DOWN;
}

void paint_scroll_bar(HDC hdc, const ScrollBar& sb) {
    if (sb.bar.empty()) return;
    draw3d::fill(hdc, to_rect(sb.bar), GetSysColor(COLOR_SCROLLBAR));
    draw3d::frame(hdc, to_rect(sb.bar), GetSysColor(COLOR_WINDOWFRAME));
    arrow_box(hdc, sb.up_box(), true);
    arrow_box(hdc, sb.down_box(), false);
    const Rect t = sb.thumb();
    // A bar of 17 by 34 is all arrow boxes: its track and thumb have no height, and no thumb is
    // drawn.
    if (t.top >= sb.up_box().bottom && t.bottom <= sb.down_box().top && !t.empty())
        draw3d::push_button(hdc, to_rect(t), false, false);
}

}  // namespace rt
