// Repeating a held key on the client's side, as Wayland leaves it to the
// client: the compositor says the delay before the first repeat and the
// rate after it (wl_keyboard.repeat_info); the last key pressed that
// repeats does so until it is released or the keyboard's focus leaves.
// due() is when the next repeat is, for the display's wait: nothing is due
// while no key repeats, so an idle program waits without a deadline.
#pragma once

#include <cstdint>
#include <optional>

namespace rt::wl {

class KeyRepeat {
public:
    // `rate` repeats a second (0: keys do not repeat), after `delay_ms`.
    void set_info(int32_t rate, int32_t delay_ms);
    // A key pressed at `now`; `repeats`: the keymap lets it repeat.
    void pressed(uint32_t code, bool repeats, uint64_t now);
    void released(uint32_t code);
    void stop() { m_key.reset(); }

    std::optional<uint64_t> due() const;
    // The key to repeat at `now`, if one is due. A program that was busy
    // past several repeats gets one, not the ones it missed.
    std::optional<uint32_t> take(uint64_t now);

private:
    int32_t m_rate = 25;
    int32_t m_delay = 600;
    std::optional<uint32_t> m_key;
    uint64_t m_at = 0;
};

}  // namespace rt::wl
