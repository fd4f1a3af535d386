// The SDL display's keyboard: virtual-key codes from SDL keys and from X
// keys (the guard's and a locker's) on several layouts, both decoders held
// to the one table of keys, the one decoder of X's input records, the
// control characters it supplies itself, and text input brought into code
// page 1252.
#include "display/sdl/key_table.h"
#include "display/sdl/sdl_keys.h"
#include "display/keys/key_text.h"
#include "display/sdl/x11_input.h"
#include "display/keys/x_keys.h"

#include "kernel/us_keyboard.h"

#include <windows.h>

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace rt {
namespace {

constexpr uint32_t NO_SYMBOL = 0;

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

// Every key of the tables gives its code through its decoder: SDL's by
// keycode and by position, X's by keysym.
TEST(KeyTable, BothDecodersGiveEveryKeyItsCode) {
    for (const NamedKey& k : named_keys())
        EXPECT_EQ(vk_from_sdl_key(key(k.sdl, SDL_SCANCODE_UNKNOWN)), k.vk) << "SDL keycode " << k.sdl;
    for (const NamedKeysym& k : named_keysyms())
        EXPECT_EQ(vk_from_x_keysyms(k.x, NO_SYMBOL, k.x), k.vk) << "X keysym " << std::hex << k.x;
    ASSERT_EQ(pad_positions().size(), pad_keysyms().size());
    for (size_t i = 0; i < pad_keysyms().size(); ++i) {
        const PadKeysym& p = pad_keysyms()[i];
        const SDL_Scancode place = pad_positions()[i];
        // A keypad key's own symbols are its movement key and its digit.
        EXPECT_EQ(vk_from_sdl_key(key(SDLK_UNKNOWN, place, KMOD_NUM)), p.with_num_lock) << "SDL scancode " << place;
        EXPECT_EQ(vk_from_sdl_key(key(SDLK_UNKNOWN, place)), p.without) << "SDL scancode " << place;
        EXPECT_EQ(vk_from_x_keysyms(p.x_without, p.x_with_num_lock, p.x_with_num_lock), p.with_num_lock)
            << "X keysym " << std::hex << p.x_with_num_lock;
        EXPECT_EQ(vk_from_x_keysyms(p.x_without, p.x_with_num_lock, p.x_without), p.without)
            << "X keysym " << std::hex << p.x_without;
    }
    ASSERT_EQ(punctuation_positions().size(), punctuation_symbols().size());
    for (size_t i = 0; i < punctuation_symbols().size(); ++i) {
        const PunctuationSymbol& p = punctuation_symbols()[i];
        EXPECT_EQ(vk_from_sdl_key(key(p.symbol, punctuation_positions()[i])), p.vk) << p.symbol;
        // A layout whose key there has no ASCII symbol: by the position.
        EXPECT_EQ(vk_from_sdl_key(key(SDLK_UNKNOWN, punctuation_positions()[i])), p.vk) << p.symbol;
        EXPECT_EQ(vk_from_x_keysyms(static_cast<uint32_t>(p.symbol), NO_SYMBOL, static_cast<uint32_t>(p.symbol)), p.vk)
            << p.symbol;
    }
}

// The two tables of named keys know the same keys, so that no key has a
// code through one decoder and none through the other; and no symbol of
// either window system stands for two codes.
TEST(KeyTable, NamesTheSameKeysOneCodeForEachSymbol) {
    std::set<uint16_t> sdl_codes, x_codes;
    std::set<SDL_Keycode> sdl;
    std::set<uint32_t> x;
    for (const NamedKey& k : named_keys()) {
        sdl_codes.insert(k.vk);
        EXPECT_TRUE(sdl.insert(k.sdl).second) << "SDL keycode " << k.sdl;
    }
    for (const NamedKeysym& k : named_keysyms()) {
        x_codes.insert(k.vk);
        EXPECT_TRUE(x.insert(k.x).second) << "X keysym " << std::hex << k.x;
    }
    EXPECT_EQ(sdl_codes, x_codes);
    for (const PadKeysym& p : pad_keysyms()) {
        EXPECT_TRUE(x.insert(p.x_with_num_lock).second) << "X keysym " << std::hex << p.x_with_num_lock;
        EXPECT_TRUE(x.insert(p.x_without).second) << "X keysym " << std::hex << p.x_without;
    }
}

struct XKeyCase {
    const char* what;
    uint32_t first, second, selected;
    uint16_t vk;
};

TEST(X11Keys, VirtualKeyCodes) {
    const XKeyCase cases[] = {
        {"US a", XK_a, XK_A, XK_a, 'A'},
        {"a with Shift", XK_a, XK_A, XK_A, 'A'},
        {"French & on the 1 key", XK_ampersand, XK_1, XK_ampersand, '1'},
        {"0", XK_0, XK_parenright, XK_0, '0'},
        {"German u-umlaut", XK_udiaeresis, XK_Udiaeresis, XK_udiaeresis, VK_UNASSIGNED},
        {"semicolon", XK_semicolon, XK_colon, XK_semicolon, VK_US_SEMICOLON},
        {"keypad 1 with Num Lock", XK_KP_End, XK_KP_1, XK_KP_1, VK_NUMPAD0 + 1},
        {"keypad 1 without", XK_KP_End, XK_KP_1, XK_KP_End, VK_END},
        {"Shift+Tab", XK_Tab, XK_ISO_Left_Tab, XK_ISO_Left_Tab, VK_TAB},
        {"AltGr", XK_ISO_Level3_Shift, NO_SYMBOL, XK_ISO_Level3_Shift, VK_MENU},
        {"a media key", XF86XK_AudioPlay, NO_SYMBOL, XF86XK_AudioPlay, VK_UNASSIGNED},
    };
    for (const XKeyCase& c : cases) EXPECT_EQ(vk_from_x_keysyms(c.first, c.second, c.selected), c.vk) << c.what;
}

// The characters of an X key: the server's text in the code page, or the
// control character the key gives itself, as with SDL's keys.
TEST(X11Keys, Characters) {
    struct Case {
        const char* what;
        uint32_t sym;
        const char* text;
        KeyModifiers held;
        bool press;
        const char* chars;
    };
    const Case cases[] = {
        {"a", XK_a, "a", {}, true, "a"},
        {"A", XK_a, "A", {.shift = true}, true, "A"},
        {"a released", XK_a, "a", {}, false, ""},
        {"e acute", XK_eacute, "\xC3\xA9", {}, true, "\xE9"},
        {"the euro sign", XK_EuroSign, "\xE2\x82\xAC", {}, true, "\x80"},
        {"Ctrl+C", XK_c, "\x03", {.ctrl = true}, true, "\x03"},
        {"Ctrl+1 gives nothing", XK_1, "1", {.ctrl = true}, true, ""},
        {"Ctrl+Alt+E, a third symbol", XK_e, "\xE2\x82\xAC", {.ctrl = true, .alt = true}, true, "\x80"},
        {"Enter", XK_Return, "\r", {}, true, "\r"},
        {"Shift alone", XK_Shift_L, "", {.shift = true}, true, ""},
    };
    for (const Case& c : cases) {
        const XKey k = x_key(c.sym, NO_SYMBOL, c.sym, c.text, c.held, c.press);
        EXPECT_EQ(k.chars, c.chars) << c.what;
        EXPECT_EQ(k.vk, vk_from_x_keysyms(c.sym, NO_SYMBOL, c.sym)) << c.what;
    }
}

// The guard's grabs and a locker's records both bring presses alone for a
// key held down.
TEST(X11Keys, APressOfAKeyAlreadyDownIsARepeat) {
    HeldKeys keys;
    EXPECT_FALSE(keys.note(38, true));
    EXPECT_TRUE(keys.note(38, true));
    EXPECT_FALSE(keys.note(39, true));  // another key is a press of its own
    EXPECT_FALSE(keys.note(38, false));
    EXPECT_FALSE(keys.note(38, true));
    EXPECT_TRUE(keys.note(38 + 256, true));  // key codes are 8 bits
    keys.clear();
    EXPECT_FALSE(keys.note(38, true));
}

// The one decoder of the guard's records and a locker's: keys by the lookup,
// repeats by the keys held, buttons and movements at the records' positions.
TEST(X11Input, RecordsBecomeTheRuntimesInput) {
    struct Asked {
        unsigned keycode, state;
        bool press;
        unsigned long time;
    };
    std::vector<Asked> asked;
    X11Input decoder([&](unsigned keycode, unsigned state, bool press, unsigned long time) {
        asked.push_back({keycode, state, press, time});
        return keycode == 38 ? XKey{'A', "a"} : XKey{'Q', "^e"};
    });
    const auto record = [](lock::Input kind, unsigned code, int x = 0, int y = 0) {
        lock::InputMessage m;
        m.kind = kind;
        if (kind == lock::Input::key_press || kind == lock::Input::key_release)
            m.keycode = static_cast<uint16_t>(code);
        else
            m.button = static_cast<uint8_t>(code);
        m.state = ShiftMask;
        m.time = 1234;
        m.x = x;
        m.y = y;
        return m;
    };
    using K = InputEvent::Kind;
    struct Step {
        const char* what;
        lock::InputMessage record;
        std::vector<InputEvent> events;
    };
    const Step steps[] = {
        {"a press", record(lock::Input::key_press, 38), {{.kind = K::key_down, .vk = 'A', .ch = 'a'}}},
        {"its repeat", record(lock::Input::key_press, 38), {{.kind = K::key_down, .vk = 'A', .ch = 'a', .repeat = true}}},
        {"its release", record(lock::Input::key_release, 38), {{.kind = K::key_up, .vk = 'A'}}},
        {"a key of two characters",
         record(lock::Input::key_press, 48),
         {{.kind = K::key_down, .vk = 'Q', .ch = '^'},
          {.kind = K::key_down, .vk = VK_NEUTRAL_CHAR, .ch = 'e'},
          {.kind = K::key_up, .vk = VK_NEUTRAL_CHAR}}},
        {"the left button", record(lock::Input::button_press, 1, 5, -3),
         {{.kind = K::button_down, .button = MouseButton::left, .x = 5, .y = -3}}},
        {"the right button let go", record(lock::Input::button_release, 3, 7, 8),
         {{.kind = K::button_up, .button = MouseButton::right, .x = 7, .y = 8}}},
        {"the wheel", record(lock::Input::button_press, 4, 1, 1), {}},
        {"a movement", record(lock::Input::motion, 0, -20, 900), {{.kind = K::mouse_move, .x = -20, .y = 900}}},
        {"a ping", record(lock::Input::ping, 0), {}},
    };
    for (const Step& step : steps) {
        std::vector<InputEvent> input;
        decoder.add(step.record, input);
        ASSERT_EQ(input.size(), step.events.size()) << step.what;
        for (size_t i = 0; i < input.size(); ++i) {
            const InputEvent& got = input[i];
            const InputEvent& want = step.events[i];
            EXPECT_EQ(got.kind, want.kind) << step.what << " " << i;
            EXPECT_EQ(got.vk, want.vk) << step.what << " " << i;
            EXPECT_EQ(got.ch, want.ch) << step.what << " " << i;
            EXPECT_EQ(got.repeat, want.repeat) << step.what << " " << i;
            EXPECT_EQ(got.button, want.button) << step.what << " " << i;
            EXPECT_EQ(got.x, want.x) << step.what << " " << i;
            EXPECT_EQ(got.y, want.y) << step.what << " " << i;
        }
    }
    // The lookup is asked with the record's own fields, key codes of 8 bits.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].keycode, 38u);
    EXPECT_EQ(asked[0].state, unsigned{ShiftMask});
    EXPECT_TRUE(asked[0].press);
    EXPECT_FALSE(asked[2].press);
    EXPECT_EQ(asked[0].time, 1234u);
    std::vector<InputEvent> input;
    decoder.add(record(lock::Input::key_press, 38 + 256), input);
    EXPECT_EQ(asked.back().keycode, 38u);
    // A new grab forgets the keys held down.
    decoder.clear();
    input.clear();
    decoder.add(record(lock::Input::key_press, 38), input);
    ASSERT_EQ(input.size(), 1u);
    EXPECT_FALSE(input[0].repeat);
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
