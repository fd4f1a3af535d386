// The SDL display's keyboard: virtual-key codes from SDL keys on several
// layouts, the control characters it supplies itself, and text input
// brought into code page 1252.
#include "display/sdl/sdl_keys.h"
#include "display/sdl/sdl_text.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace rt {
namespace {

SDL_Keysym key(SDL_Keycode sym, SDL_Scancode code, Uint16 mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = sym;
    k.scancode = code;
    k.mod = mod;
    return k;
}

struct KeyCase {
    const char* what;
    SDL_Keysym key;
    uint16_t vk;
};

TEST(SdlKeys, VirtualKeyCodes) {
    const KeyCase cases[] = {
        {"US a", key(SDLK_a, SDL_SCANCODE_A), 'A'},
        {"French a on the Q key", key(SDLK_a, SDL_SCANCODE_Q), 'A'},
        {"French & on the 1 key", key(SDLK_AMPERSAND, SDL_SCANCODE_1), '1'},
        {"0", key(SDLK_0, SDL_SCANCODE_0), '0'},
        {"Cyrillic letter on the A key", key(0x0444, SDL_SCANCODE_A), 'A'},
        {"German u-umlaut on the [ key", key(0x00FC, SDL_SCANCODE_LEFTBRACKET), 0xDB},
        {"semicolon", key(SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON), 0xBA},
        {"keypad 1 with Num Lock", key(SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM), VK_NUMPAD0 + 1},
        {"keypad 1 without", key(SDLK_KP_1, SDL_SCANCODE_KP_1), VK_END},
        {"keypad Enter", key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), VK_RETURN},
        {"right Shift", key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT), VK_SHIFT},
        {"right Alt", key(SDLK_RALT, SDL_SCANCODE_RALT), VK_MENU},
        {"F12", key(SDLK_F12, SDL_SCANCODE_F12), VK_F12},
        {"Escape", key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), VK_ESCAPE},
        {"a media key", key(SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY), VK_UNASSIGNED},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(vk_from_sdl_key(c.key), c.vk) << c.what;
}

TEST(SdlKeys, ControlCharacters) {
    EXPECT_EQ(control_char_for_key(VK_RETURN, KMOD_NONE), 13);
    EXPECT_EQ(control_char_for_key(VK_ESCAPE, KMOD_NONE), 27);
    EXPECT_EQ(control_char_for_key(VK_TAB, KMOD_LSHIFT), 9);
    EXPECT_EQ(control_char_for_key(VK_BACK, KMOD_NONE), 8);
    EXPECT_EQ(control_char_for_key('C', KMOD_LCTRL), 3);
    EXPECT_EQ(control_char_for_key('Z', KMOD_RCTRL | KMOD_LSHIFT), 26);
    // Ctrl with a key that has no control code gives no character at all,
    // whatever text came with it.
    EXPECT_EQ(control_char_for_key('1', KMOD_LCTRL), 0);
    // Plain keys and Ctrl+Alt (a third symbol) take their text.
    EXPECT_EQ(control_char_for_key('A', KMOD_LSHIFT), std::nullopt);
    EXPECT_EQ(control_char_for_key('E', KMOD_LCTRL | KMOD_LALT), std::nullopt);
}

TEST(SdlText, CodePage1252) {
    EXPECT_EQ(cp1252_chars("a"), "a");
    EXPECT_EQ(cp1252_chars("\xC3\xA9"), "\xE9");              // e acute
    EXPECT_EQ(cp1252_chars("\xE2\x82\xAC"), "\x80");          // euro sign
    EXPECT_EQ(cp1252_chars("\xE6\x97\xA5\xC3\xA9"), "\xE9");  // a CJK character is passed over
    EXPECT_EQ(cp1252_chars("\xC2\x81"), "");                  // a C1 control
    EXPECT_EQ(cp1252_chars("\x01"), "");
    EXPECT_EQ(cp1252_chars("\xFF"
                           "a\xC3"),
              "a");  // malformed bytes
    EXPECT_EQ(cp1252_chars(""), "");
}

}  // namespace
}  // namespace rt
