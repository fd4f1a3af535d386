// The bounce animation's rules, tick by tick, as the tests check the
// program against them: the frame counter, the edge test before the move,
// one pixel per axis per tick.
#pragma once

namespace scenario {

struct BounceModel {
    int max_x, max_y, x, y, dx, dy, counter = 0, frame = 0;
    void tick() {
        if (counter == 100) {
            frame = (frame + 1) % 3;
            counter = 0;
        } else {
            ++counter;
        }
        if (x >= max_x || x <= 0) dx = -dx;
        if (y >= max_y || y <= 0) dy = -dy;
        x += dx;
        y += dy;
    }
};

}  // namespace scenario
