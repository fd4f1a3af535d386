#include "display/wayland/xkb_keys.h"

#include "kernel/us_keyboard.h"

namespace rt::wl {
namespace {

uint32_t symbol_at(xkb_keymap* keymap, uint32_t code, xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(keymap, code, 0, level, &syms) > 0 ? syms[0] : 0;
}

}  // namespace

XKey xkb_key(xkb_keymap* keymap, xkb_state* state, uint32_t code, bool press) {
    // The key's own first two symbols, of the first layout, as X's
    // decoding reads them; and the one the modifiers select.
    const uint32_t first = symbol_at(keymap, code, 0);
    const uint32_t second = symbol_at(keymap, code, 1);
    const uint32_t selected = xkb_state_key_get_one_sym(state, code);
    char text[64] = {};
    if (press) xkb_state_key_get_utf8(state, code, text, sizeof text);
    auto active = [state](const char* name) {
        return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    const KeyModifiers held{
        .shift = active(XKB_MOD_NAME_SHIFT), .ctrl = active(XKB_MOD_NAME_CTRL), .alt = active(XKB_MOD_NAME_ALT)};
    return x_key(first, second, selected, text, held, press);
}

}  // namespace rt::wl
