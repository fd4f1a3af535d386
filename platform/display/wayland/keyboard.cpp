/*
 * Turns wl_keyboard events into the runtime's key input through xkbcommon. The compositor's keymap
 * has to come first, since it creates the state that keys and modifiers are read against. Each key
 * event is queued at once and also starts or ends the client-side repeat, which repeat() later
 * queues through the same add(). Focus changes and press serials go to the host instead of the
 * queue.
 */
#include "display/wayland/keyboard.h"

#include "display/wayland/xkb_keys.h"

#include <sys/mman.h>
#include <unistd.h>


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
    // The mapping outlives the descriptor, so the fd can be closed here whether or not mmap
    // succeeded.
    close(fd);
    if (map == MAP_FAILED) return;
    // The last byte of the mapping is the string's terminating NUL, which is not part of the
    // keymap's text.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(m_context.get(), static_cast<const char*>(map), size - 1,
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    if (!keymap) return;
    m_keymap.reset(keymap);
    m_state.reset(xkb_state_new(keymap));
    // The held code was looked up in the old keymap and may mean another key in this one.
    m_repeat.stop();
}

void Keyboard::add(uint32_t code, bool press, bool repeat) {
    add_key_input(xkb_key(m_keymap.get(), m_state.get(), code, press), press, repeat, m_input);
}

void Keyboard::key(uint32_t key, bool press) {
    if (!m_state) return;
    // The evdev code 30 becomes 38, for example; the repeat keeps this shifted code too, so press
    // and release match.
    const uint32_t code = key + 8;  // evdev's codes, as xkb's
    add(code, press, false);
    if (press)
        m_repeat.pressed(code, xkb_keymap_key_repeats(m_keymap.get(), code), monotonic_ms());
    else
        m_repeat.released(code);
}

void Keyboard::repeat(uint64_t now) {
    if (const std::optional<uint32_t> code = m_repeat.take(now)) add(*code, true, true);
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
            // The key's release will not be sent here once the focus has gone, so the repeat would
            // otherwise run on.
            self->m_repeat.stop();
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
            static_cast<Keyboard*>(data)->m_repeat.set_info(rate, delay);
        },
};

}  // namespace rt::wl
