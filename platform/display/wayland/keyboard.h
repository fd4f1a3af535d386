// The seat's keyboard: its keymap (an xkbcommon keymap from the fd the
// compositor sends), the state of its modifiers, and its keys turned into
// the runtime's by their keysyms (display/keys/x_keys.h), as the X11
// display turns them.
//
// Wayland leaves repeating a held key to the client: the compositor says
// the delay and the rate (repeat_info), and the keyboard repeats the last
// key pressed that repeats, marked as a repeat, until it is released or the
// focus leaves. repeat_due() is when the next one is due, for the display's
// wait; nothing is due while no key is held.
#pragma once

#include "display/wayland/input_queue.h"
#include "display/wayland/protocols.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace rt::wl {

class Keyboard {
public:
    Keyboard(wl_keyboard* keyboard, InputQueue& input, SeatHost& host);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    std::optional<uint64_t> repeat_due() const;
    // Adds the repeats due by `now`.
    void repeat(uint64_t now);

private:
    static const wl_keyboard_listener LISTENER;
    void keymap(uint32_t format, int fd, uint32_t size);
    void key(uint32_t key, bool press);
    // The runtime's input of a press (or a repeat) or release of `code`.
    void add(uint32_t code, bool press, bool repeat);

    struct XkbDeleter {
        void operator()(xkb_context* c) const { xkb_context_unref(c); }
        void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
        void operator()(xkb_state* s) const { xkb_state_unref(s); }
    };

    KeyboardHandle m_keyboard;
    InputQueue& m_input;
    SeatHost& m_host;
    std::unique_ptr<xkb_context, XkbDeleter> m_context;
    std::unique_ptr<xkb_keymap, XkbDeleter> m_keymap;
    std::unique_ptr<xkb_state, XkbDeleter> m_state;

    int32_t m_rate = 25;  // repeats a second; 0: none
    int32_t m_delay = 600;  // ms before the first
    std::optional<uint32_t> m_repeating;  // the xkb keycode held that repeats
    uint64_t m_repeat_at = 0;
};

}  // namespace rt::wl
