// The seat's keyboard: its keymap (an xkbcommon keymap from the fd the
// compositor sends), the state of its modifiers, and its keys turned into
// the runtime's by their keysyms (display/keys/x_keys.h), as the X11
// display turns them.
//
// Wayland leaves repeating a held key to the client (key_repeat.h): the
// repeats are presses marked as repeats. repeat_due() is when the next one
// is due, for the display's wait; nothing is due while no key is held.
#pragma once

#include "display/wayland/input_queue.h"
#include "display/wayland/key_repeat.h"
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

    std::optional<uint64_t> repeat_due() const { return m_repeat.due(); }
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
    KeyRepeat m_repeat;
};

}  // namespace rt::wl
