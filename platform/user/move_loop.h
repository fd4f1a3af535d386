// Moving a window: the small modal loop behind SC_MOVE, which follows the
// mouse (or the arrow keys) until the move is ended or cancelled.
#pragma once

#include "user/user.h"

namespace rt {

enum class MoveBy : uint8_t {
    mouse,     // a drag: follows the pointer from `start` until the left button is released
    keyboard,  // the arrow keys (and the pointer) move it until Enter or a click
};

// Moves the window until the move ends; Escape puts it back where it was.
// Messages for other windows, their timers and paints, go on meanwhile.
void run_move_loop(User& rt, HWND hwnd, MoveBy by, Point start);

}  // namespace rt
