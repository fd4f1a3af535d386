// Key events as symbols and text (see key_symbols.h).
#include "x11/key_symbols.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace rt::x11 {
namespace {

// The symbol as UTF-8, for the symbols beyond Latin-1 that the lookup
// gives no text for (the euro sign, Unicode symbols).
std::string utf8_of(KeySym sym) {
    uint32_t c = 0;
    if (sym == XK_EuroSign)
        c = 0x20AC;
    else if (sym >= 0x01000100 && sym <= 0x0110FFFF)
        c = static_cast<uint32_t>(sym - 0x01000000);
    std::string out;
    if (c < 0x800) {
        if (c == 0) return out;
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Latin-1 bytes as UTF-8.
std::string utf8_of_latin1(const char* bytes, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace

KeySymbols key_symbols(Display* display, XEvent& event) {
    XKeyEvent& key = event.xkey;
    char bytes[16];
    KeySym selected = NoSymbol;
    const int n = XLookupString(&key, bytes, sizeof bytes, &selected, nullptr);
    const auto code = static_cast<KeyCode>(key.keycode);
    KeySymbols out;
    out.first = static_cast<uint32_t>(XkbKeycodeToKeysym(display, code, 0, 0));
    out.second = static_cast<uint32_t>(XkbKeycodeToKeysym(display, code, 0, 1));
    out.selected = static_cast<uint32_t>(selected);
    out.text = n > 0 ? utf8_of_latin1(bytes, n) : utf8_of(selected);
    out.shift = (key.state & ShiftMask) != 0;
    out.control = (key.state & ControlMask) != 0;
    out.alt = (key.state & Mod1Mask) != 0;
    return out;
}

}  // namespace rt::x11
