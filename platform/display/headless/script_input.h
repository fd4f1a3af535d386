// The input events that the script's pointer and keyboard commands stand
// for, as a user's hands would make them on a US keyboard and a mouse.
//
// It keeps what a real keyboard and mouse would: the pointer's position
// (kept on the screen) and the keys held down, so that a key gives the
// character that the modifiers then held make, and a key pressed again
// while it is held is an auto-repeat.
#pragma once

#include "display/display.h"
#include "kernel/us_keyboard.h"
#include "display/headless/script.h"

#include <string_view>
#include <vector>

namespace rt {

class ScriptInput {
public:
    // The pointer starts in the middle of the screen and stays on it, or
    // within `bounds` (the desktop of several monitors, in the program's
    // coordinates), starting at `start`.
    ScriptInput(int screen_width, int screen_height);
    ScriptInput(const Rect& bounds, Point start);

    Point pointer() const { return m_pointer; }
    // Puts the pointer there without an event (the program moved it).
    void set_pointer(int x, int y);

    // Each appends the events of one command to `out`.
    void move(const script::Move& m, std::vector<InputEvent>& out);
    void button(const script::Button& b, std::vector<InputEvent>& out);
    void key(const script::Key& k, std::vector<InputEvent>& out);
    void type(std::string_view cp1252, std::vector<InputEvent>& out);

private:
    bool held(uint16_t vk) const;
    KeyModifiers modifiers() const;
    // A key going down; an auto-repeat when it is held already.
    void press(uint16_t vk, std::vector<InputEvent>& out);
    void release(uint16_t vk, std::vector<InputEvent>& out);
    // Presses the chord's modifiers that are not held yet; returns them.
    std::vector<uint16_t> press_modifiers(const script::Chord& chord, std::vector<InputEvent>& out);
    void button_event(InputEvent::Kind kind, MouseButton b, std::vector<InputEvent>& out) const;

    Rect m_bounds;
    Point m_pointer;
    std::vector<uint16_t> m_held;  // keys down, in the order they went down
};

}  // namespace rt
