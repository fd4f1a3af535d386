/*
 * Keeps one key and the time of its next repeat; a new press replaces both, and a press that
 * cannot repeat clears the key.
 */
#include "display/wayland/key_repeat.h"

#include <algorithm>

namespace rt::wl {

void KeyRepeat::set_info(int32_t rate, int32_t delay_ms) {
    m_rate = std::max(rate, 0);
    m_delay = std::max(delay_ms, 0);
    if (m_rate == 0) m_key.reset();
}

void KeyRepeat::pressed(uint32_t code, bool repeats, uint64_t now) {
    if (!repeats || m_rate == 0) {
        m_key.reset();
        return;
    }
    m_key = code;
    m_at = now + static_cast<uint64_t>(m_delay);
}

void KeyRepeat::released(uint32_t code) {
    if (m_key == code) m_key.reset();
}

std::optional<uint64_t> KeyRepeat::due() const {
    if (!m_key) return std::nullopt;
    return m_at;
}

std::optional<uint32_t> KeyRepeat::take(uint64_t now) {
    if (!m_key || now < m_at) return std::nullopt;
    // The rate is not 0 here, since no key is kept at rate 0; 25 a second gives 40 ms.
    const uint64_t interval = std::max<uint64_t>(1, 1000 / static_cast<uint64_t>(m_rate));
    // Due at 600 but taken at 1000, the next is at 1001, not 640.
    m_at = std::max(m_at + interval, now + 1);
    return m_key;
}

}  // namespace rt::wl
