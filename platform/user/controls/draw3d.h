// The grey 3-D look that the standard controls share: flat fills in the
// system colours, one-pixel frames, a push button's raised or pressed edges
// with its black outline (thick for the default button), and the check box
// with its X. Everything is drawn through a device context of the control,
// so clipping to the control and its update region stays in GDI.
#pragma once

#include <windows.h>

namespace rt::draw3d {

constexpr int CHECK_BOX_SIZE = 13;

void fill(HDC hdc, const RECT& r, COLORREF color);
void fill(HDC hdc, const RECT& r, HBRUSH brush);
// Fills with the parent's brush when it gave one (WM_CTLCOLOR), else with the button face.
void fill_background(HDC hdc, const RECT& r, HBRUSH parent_brush);
// A one-pixel frame just inside `r`.
void frame(HDC hdc, const RECT& r, COLORREF color);

// A push button's outline, edges and face over all of `r`; returns the
// face inside the edges, where the text goes. The default button's outline
// is two pixels wide; a pressed button has a flat face with a shadow along
// its top and left.
RECT push_button(HDC hdc, const RECT& r, bool is_default, bool pressed);

// The check box's box with its top left corner at x, y: a white square in a
// black frame, with an X when `check` is 1 and a grey face when it is 2 (the
// undetermined state of a three-state box). Drawn in grey when disabled.
void check_box(HDC hdc, int x, int y, UINT check, bool enabled);

// The one-pixel border of a window with WS_BORDER, which lies outside its
// client area.
void window_border(HWND hwnd, COLORREF color);

}  // namespace rt::draw3d
