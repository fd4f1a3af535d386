// Moving a window: the small modal loop behind SC_MOVE, which follows the
// mouse (or the arrow keys) until the move is ended or cancelled. On a
// screen that the runtime composes, an inverted halftone outline of the
// window follows and the window moves once, when the move ends; where each
// window is a window of the desktop's own, the window itself follows.
#pragma once

#include "user/user.h"

namespace rt {

enum class MoveBy : uint8_t {
    mouse,     // a drag: follows the pointer from `start` until the left button is released
    keyboard,  // the arrow keys (and the pointer) move it until Enter or a click
};

// Moves the window until the move ends; Escape (or, for a drag, the right
// button) leaves it where it was.
// Messages for other windows, their timers and paints, go on meanwhile.
void run_move_loop(User& rt, HWND hwnd, MoveBy by, Point start);

}  // namespace rt
