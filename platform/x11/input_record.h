// One event of the keyboard or the pointer as the X server reported it to a
// connection that holds their grabs (guard.h): what X gives of it, with the
// pointer's position relative to the corner of the guarded window's place.
// What it means to a program is the program's.
#pragma once

namespace rt::x11 {

struct InputRecord {
    enum class Kind : unsigned char { key_press, key_release, button_press, button_release, motion };
    Kind kind{};
    unsigned keycode = 0;    // of a key
    unsigned state = 0;      // the modifiers and buttons held before the event
    unsigned long time = 0;  // the server's time of a key's event
    unsigned button = 0;     // X's 1 (left), 2 (middle), 3 (right), 4-7 (wheel)
    int x = 0, y = 0;        // of a button or a movement
};

}  // namespace rt::x11
