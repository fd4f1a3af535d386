#include "display/wayland/keyboard.h"

#include "display/keys/x_keys.h"
#include "kernel/us_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace rt::wl {

Keyboard::Keyboard(wl_keyboard* keyboard, InputQueue& input, SeatHost& host)
    : m_keyboard(keyboard), m_input(input), m_host(host), m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
    wl_keyboard_add_listener(keyboard, &LISTENER, this);
}

Keyboard::~Keyboard() = default;

void Keyboard::keymap(uint32_t format, int fd, uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !m_context) {
        close(fd);
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(m_context.get(), static_cast<const char*>(map), size - 1,
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    if (!keymap) return;
    m_keymap.reset(keymap);
    m_state.reset(xkb_state_new(keymap));
    m_repeating.reset();
}

void Keyboard::add(uint32_t code, bool press, bool repeat) {
    const xkb_keysym_t* syms = nullptr;
    // The key's own first two symbols, of the first layout, as X's
    // decoding reads them; and the one the modifiers select.
    const int unshifted = xkb_keymap_key_get_syms_by_level(m_keymap.get(), code, 0, 0, &syms);
    const uint32_t first = unshifted > 0 ? syms[0] : 0;
    const int shifted = xkb_keymap_key_get_syms_by_level(m_keymap.get(), code, 0, 1, &syms);
    const uint32_t second = shifted > 0 ? syms[0] : 0;
    const uint32_t selected = xkb_state_key_get_one_sym(m_state.get(), code);
    char text[64] = {};
    if (press) xkb_state_key_get_utf8(m_state.get(), code, text, sizeof text);
    auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(m_state.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    const KeyModifiers held{.shift = active(XKB_MOD_NAME_SHIFT),
                            .ctrl = active(XKB_MOD_NAME_CTRL),
                            .alt = active(XKB_MOD_NAME_ALT)};
    add_key_input(x_key(first, second, selected, text, held, press), press, repeat, m_input);
}

void Keyboard::key(uint32_t key, bool press) {
    if (!m_state) return;
    const uint32_t code = key + 8;  // evdev's codes, as xkb's
    add(code, press, false);
    if (press && m_rate > 0 && xkb_keymap_key_repeats(m_keymap.get(), code)) {
        m_repeating = code;
        m_repeat_at = monotonic_ms() + static_cast<uint64_t>(m_delay);
    } else if (!press && m_repeating == code) {
        m_repeating.reset();
    }
}

std::optional<uint64_t> Keyboard::repeat_due() const {
    if (!m_repeating) return std::nullopt;
    return m_repeat_at;
}

void Keyboard::repeat(uint64_t now) {
    if (!m_repeating || now < m_repeat_at || m_rate <= 0) return;
    const uint64_t interval = std::max<uint64_t>(1, 1000 / static_cast<uint64_t>(m_rate));
    add(*m_repeating, true, true);
    // A program that was busy gets one repeat, not the ones it missed.
    m_repeat_at = std::max(m_repeat_at + interval, now + 1);
}

const wl_keyboard_listener Keyboard::LISTENER = {
    .keymap = [](void* data, wl_keyboard*, uint32_t format, int32_t fd,
                 uint32_t size) { static_cast<Keyboard*>(data)->keymap(format, fd, size); },
    .enter =
        [](void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
            static_cast<Keyboard*>(data)->m_host.keyboard_focus(surface, true);
        },
    .leave =
        [](void* data, wl_keyboard*, uint32_t, wl_surface* surface) {
            auto* self = static_cast<Keyboard*>(data);
            self->m_repeating.reset();
            self->m_host.keyboard_focus(surface, false);
        },
    .key =
        [](void* data, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state) {
            auto* self = static_cast<Keyboard*>(data);
            const bool press = state == WL_KEYBOARD_KEY_STATE_PRESSED;
            if (press) self->m_host.key_pressed(serial);
            self->key(key, press);
        },
    .modifiers =
        [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group) {
            auto* self = static_cast<Keyboard*>(data);
            if (self->m_state) xkb_state_update_mask(self->m_state.get(), depressed, latched, locked, 0, 0, group);
        },
    .repeat_info =
        [](void* data, wl_keyboard*, int32_t rate, int32_t delay) {
            auto* self = static_cast<Keyboard*>(data);
            self->m_rate = rate;
            self->m_delay = delay;
            if (rate <= 0) self->m_repeating.reset();
        },
};

}  // namespace rt::wl
