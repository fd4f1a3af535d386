// A black window over the X screen that no window manager handles
// (override-redirect), with no pointer shape over it: the server paints it
// black by itself, with no client drawing, whatever becomes of the
// programs above it.
#pragma once

#include "x11/screen.h"

#include <string>

struct _XDisplay;

namespace rt::x11 {

// A pointer shape with no pixels; free it with XFreeCursor.
unsigned long invisible_cursor(_XDisplay* display);

// An unmapped override-redirect window at `box` with a black background,
// `cursor` as its pointer shape (0: the parent's), `name` as its WM_NAME
// (none when empty),
// the events of `event_mask` selected; a child of `parent` (0: the root).
unsigned long make_black_window(_XDisplay* display, const Box& box, unsigned long cursor, const std::string& name,
                                long event_mask, unsigned long parent = 0);

}  // namespace rt::x11
