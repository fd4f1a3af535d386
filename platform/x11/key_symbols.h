// A key event of the X server as its symbols and its text: the key's own
// first two symbols (unshifted and shifted, of the first group), the one the
// modifiers held select, what the server's own lookup types (as UTF-8, with
// the symbols beyond Latin-1 that the lookup gives no text for, such as the
// euro sign, as their characters), and the modifiers held. What they mean to
// a program is the program's.
#pragma once

#include <cstdint>
#include <string>

union _XEvent;
struct _XDisplay;

namespace rt::x11 {

struct KeySymbols {
    uint32_t first = 0;
    uint32_t second = 0;
    uint32_t selected = 0;
    std::string text;
    bool shift = false;
    bool control = false;
    bool alt = false;  // Mod1
};

// The symbols of a KeyPress or KeyRelease event of `display`.
KeySymbols key_symbols(_XDisplay* display, _XEvent& event);

}  // namespace rt::x11
