// The X server's key events read as the runtime's keys (see x11_keys.h):
// the key's symbols by Xkb, its code by the table (vk_from_x_keysyms), its
// characters by the X server's own lookup, turned into the code page through
// Unicode. Xlib's, so built only where there is X11.
#include "display/sdl/x11_keys.h"

#include "display/sdl/sdl_keys.h"
#include "display/sdl/sdl_text.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace rt {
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

XKey x_key(::Display* display, XEvent& event) {
    XKeyEvent& key = event.xkey;
    char bytes[16];
    KeySym selected = NoSymbol;
    const int n = XLookupString(&key, bytes, sizeof bytes, &selected, nullptr);
    XKey out;
    const auto code = static_cast<KeyCode>(key.keycode);
    out.vk = vk_from_x_keysyms(static_cast<uint32_t>(XkbKeycodeToKeysym(display, code, 0, 0)),
                               static_cast<uint32_t>(XkbKeycodeToKeysym(display, code, 0, 1)),
                               static_cast<uint32_t>(selected));
    if (event.type != KeyPress) return out;
    uint16_t mods = 0;
    if (key.state & ShiftMask) mods |= KMOD_SHIFT;
    if (key.state & ControlMask) mods |= KMOD_CTRL;
    if (key.state & Mod1Mask) mods |= KMOD_ALT;
    if (const std::optional<uint8_t> control = control_char_for_key(out.vk, mods)) {
        if (*control) out.chars.assign(1, static_cast<char>(*control));
        return out;
    }
    out.chars = cp1252_chars(n > 0 ? utf8_of_latin1(bytes, n) : utf8_of(selected));
    return out;
}

}  // namespace rt
