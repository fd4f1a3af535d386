// A virtual keyboard and pointer for the Wayland tests: one
// zwp_virtual_keyboard_v1 (a US keymap) and one zwlr_virtual_pointer_v1,
// made once and kept until the tool ends, so that the seat's capabilities
// stay as they are for the whole test (a keyboard made per key can lose the
// first one, and clients would bind their keyboard again each time).
//
// It reads commands one a line, from standard input or, given
// `--commands-fd N`, from that descriptor, carries each out, waits until the
// compositor has handled it (a round trip), and answers one line on
// standard output: "ready" once both devices exist, then "ok" or
// "err WHY" for each command. With `--globals` it only lists the
// interfaces the compositor offers, one a line, and ends.
//   type TEXT        types printable ASCII, with Shift where a US keyboard needs it
//   key NAME         presses and releases one key by its keysym name (Return, Escape, F1, a);
//                    "Alt+p", "Control+Shift+x": held down with these modifiers
//   move DX DY       moves the pointer by DX, DY
//   abs X Y W H      puts the pointer at X, Y of a W x H extent (the whole layout)
//   click [BUTTON]   presses and releases a button (evdev code; default the left one)
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

void free_text(char* p) {
    std::free(p);
}

using DisplayPtr = Owned<wl_display, wl_display_disconnect>;
using RegistryPtr = Owned<wl_registry, wl_registry_destroy>;
using SeatPtr = Owned<wl_seat, wl_seat_destroy>;
using KeyboardManagerPtr = Owned<zwp_virtual_keyboard_manager_v1, zwp_virtual_keyboard_manager_v1_destroy>;
using KeyboardPtr = Owned<zwp_virtual_keyboard_v1, zwp_virtual_keyboard_v1_destroy>;
using PointerManagerPtr = Owned<zwlr_virtual_pointer_manager_v1, zwlr_virtual_pointer_manager_v1_destroy>;
using PointerPtr = Owned<zwlr_virtual_pointer_v1, zwlr_virtual_pointer_v1_destroy>;
using ContextPtr = Owned<xkb_context, xkb_context_unref>;
using KeymapPtr = Owned<xkb_keymap, xkb_keymap_unref>;
using TextPtr = Owned<char, free_text>;

struct Globals {
    SeatPtr seat;
    KeyboardManagerPtr keyboards;
    PointerManagerPtr pointers;
};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto& g = *static_cast<Globals*>(data);
    const std::string_view iface = interface;
    if (iface == wl_seat_interface.name && !g.seat)
        g.seat.reset(static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1)));
    else if (iface == zwp_virtual_keyboard_manager_v1_interface.name)
        g.keyboards.reset(static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1)));
    else if (iface == zwlr_virtual_pointer_manager_v1_interface.name)
        g.pointers.reset(static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1)));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener REGISTRY_LISTENER{on_global, on_global_remove};

void print_global(void*, wl_registry*, uint32_t, const char* interface, uint32_t) {
    std::printf("%s\n", interface);
}
const wl_registry_listener LISTING_LISTENER{print_global, on_global_remove};

uint32_t now_ms() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

class Devices {
public:
    explicit Devices(Globals& g) {
        m_keymap.reset(xkb_keymap_new_from_names(m_context.get(), &NAMES, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!m_keymap) return;
        m_shift = 1u << xkb_keymap_mod_get_index(m_keymap.get(), XKB_MOD_NAME_SHIFT);
        const TextPtr text(xkb_keymap_get_as_string(m_keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1));
        const size_t size = std::strlen(text.get()) + 1;
        const int fd = ::memfd_create("virtual-input-keymap", MFD_CLOEXEC);
        if (fd < 0 || ::write(fd, text.get(), size) != static_cast<ssize_t>(size)) {
            if (fd >= 0) ::close(fd);
            return;
        }
        m_keyboard.reset(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards.get(), g.seat.get()));
        zwp_virtual_keyboard_v1_keymap(m_keyboard.get(), WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<uint32_t>(size));
        ::close(fd);
        m_pointer.reset(zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers.get(), g.seat.get()));
    }

    bool ok() const { return m_keyboard && m_pointer; }

    // One command line; the reason when it cannot be carried out.
    std::string run(const std::string& line) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        std::string rest;
        std::getline(in >> std::ws, rest);
        if (verb == "type") {
            for (const char c : rest)
                if (!tap(xkb_utf32_to_keysym(static_cast<unsigned char>(c)))) return "no key types this text";
        } else if (verb == "key") {
            return chord(rest);
        } else if (verb == "move") {
            double dx = 0, dy = 0;
            if (!(std::istringstream(rest) >> dx >> dy)) return "usage: move DX DY";
            zwlr_virtual_pointer_v1_motion(m_pointer.get(), now_ms(), wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(m_pointer.get());
        } else if (verb == "abs") {
            uint32_t x = 0, y = 0, w = 0, h = 0;
            if (!(std::istringstream(rest) >> x >> y >> w >> h) || w == 0 || h == 0) return "usage: abs X Y W H";
            zwlr_virtual_pointer_v1_motion_absolute(m_pointer.get(), now_ms(), x, y, w, h);
            zwlr_virtual_pointer_v1_frame(m_pointer.get());
        } else if (verb == "click") {
            uint32_t button = BTN_LEFT;
            if (!rest.empty() && !(std::istringstream(rest) >> button)) return "usage: click [BUTTON]";
            for (const auto state : {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
                zwlr_virtual_pointer_v1_button(m_pointer.get(), now_ms(), button, state);
                zwlr_virtual_pointer_v1_frame(m_pointer.get());
            }
        } else {
            return "unknown command '" + verb + "'";
        }
        return {};
    }

private:
    static constexpr xkb_rule_names NAMES{"evdev", "pc105", "us", nullptr, nullptr};

    // The key, and whether Shift, that gives `sym` on the keymap's first
    // layout.
    bool find(xkb_keysym_t sym, xkb_keycode_t& code, bool& shifted) const {
        for (xkb_keycode_t k = xkb_keymap_min_keycode(m_keymap.get()); k <= xkb_keymap_max_keycode(m_keymap.get());
             ++k)
            for (xkb_level_index_t level = 0; level < 2; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int n = xkb_keymap_key_get_syms_by_level(m_keymap.get(), k, 0, level, &syms);
                for (int i = 0; i < n; ++i)
                    if (syms[i] == sym) {
                        code = k;
                        shifted = level == 1;
                        return true;
                    }
            }
        return false;
    }

    // A key by its keysym name, after the modifiers named before it
    // ("Alt+p"): their keys go down first, and their state with them, as a
    // keyboard sends them.
    std::string chord(const std::string& text) {
        struct Modifier {
            const char* name;
            const char* key;
            const char* xkb;
        };
        static constexpr Modifier MODIFIERS[] = {
            {"Alt", "Alt_L", XKB_MOD_NAME_ALT}, {"Control", "Control_L", XKB_MOD_NAME_CTRL},
            {"Shift", "Shift_L", XKB_MOD_NAME_SHIFT}};
        std::vector<uint32_t> held;
        uint32_t mask = 0;
        size_t from = 0;
        for (size_t plus; (plus = text.find('+', from)) != std::string::npos; from = plus + 1) {
            const std::string name = text.substr(from, plus - from);
            const Modifier* m = nullptr;
            for (const Modifier& candidate : MODIFIERS)
                if (name == candidate.name) m = &candidate;
            xkb_keycode_t code = 0;
            bool shifted = false;
            if (!m || !find(xkb_keysym_from_name(m->key, XKB_KEYSYM_NO_FLAGS), code, shifted))
                return "unknown modifier " + name;
            held.push_back(code - 8);
            mask |= 1u << xkb_keymap_mod_get_index(m_keymap.get(), m->xkb);
        }
        const std::string name = text.substr(from);
        const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
        if (sym == XKB_KEY_NoSymbol) return "unknown key " + name;
        for (const uint32_t key : held)
            zwp_virtual_keyboard_v1_key(m_keyboard.get(), now_ms(), key, WL_KEYBOARD_KEY_STATE_PRESSED);
        m_held = mask;
        if (mask) zwp_virtual_keyboard_v1_modifiers(m_keyboard.get(), mask, 0, 0, 0);
        const bool tapped = tap(sym);
        for (auto key = held.rbegin(); key != held.rend(); ++key)
            zwp_virtual_keyboard_v1_key(m_keyboard.get(), now_ms(), *key, WL_KEYBOARD_KEY_STATE_RELEASED);
        m_held = 0;
        if (mask) zwp_virtual_keyboard_v1_modifiers(m_keyboard.get(), 0, 0, 0, 0);
        return tapped ? std::string() : "unknown key " + name;
    }

    bool tap(xkb_keysym_t sym) {
        xkb_keycode_t code = 0;
        bool shifted = false;
        if (!find(sym, code, shifted)) return false;
        // Wayland key codes are the evdev ones, 8 below XKB's.
        const uint32_t key = code - 8;
        if (shifted) zwp_virtual_keyboard_v1_modifiers(m_keyboard.get(), m_held | m_shift, 0, 0, 0);
        zwp_virtual_keyboard_v1_key(m_keyboard.get(), now_ms(), key, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(m_keyboard.get(), now_ms(), key, WL_KEYBOARD_KEY_STATE_RELEASED);
        if (shifted) zwp_virtual_keyboard_v1_modifiers(m_keyboard.get(), m_held, 0, 0, 0);
        return true;
    }

    ContextPtr m_context{xkb_context_new(XKB_CONTEXT_NO_FLAGS)};
    KeymapPtr m_keymap;
    uint32_t m_shift = 0;
    uint32_t m_held = 0;  // the modifiers of a chord in progress
    KeyboardPtr m_keyboard;
    PointerPtr m_pointer;
};

}  // namespace

int main(int argc, char** argv) {
    int commands_fd = STDIN_FILENO;
    const bool list_globals = argc == 2 && std::string_view(argv[1]) == "--globals";
    if (list_globals) {
    } else if (argc == 3 && std::string_view(argv[1]) == "--commands-fd") commands_fd = std::atoi(argv[2]);
    else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--commands-fd N | --globals]\n", argv[0]);
        return 64;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const DisplayPtr display(wl_display_connect(nullptr));
    if (!display) {
        std::fprintf(stderr, "virtual_input: cannot connect to the Wayland display\n");
        return 1;
    }
    const RegistryPtr registry(wl_display_get_registry(display.get()));
    if (list_globals) {
        wl_registry_add_listener(registry.get(), &LISTING_LISTENER, nullptr);
        return wl_display_roundtrip(display.get()) < 0 ? 1 : 0;
    }
    Globals globals;
    wl_registry_add_listener(registry.get(), &REGISTRY_LISTENER, &globals);
    wl_display_roundtrip(display.get());
    if (!globals.seat || !globals.keyboards || !globals.pointers) {
        std::fprintf(stderr, "virtual_input: the compositor offers no seat, virtual keyboard or virtual pointer\n");
        return 2;
    }
    Devices devices(globals);
    if (!devices.ok() || wl_display_roundtrip(display.get()) < 0) {
        std::fprintf(stderr, "virtual_input: cannot make the virtual keyboard and pointer\n");
        return 2;
    }
    std::printf("ready\n");

    __gnu_cxx::stdio_filebuf<char> buffer(commands_fd, std::ios::in);
    std::istream commands(&buffer);
    for (std::string line; std::getline(commands, line);) {
        if (line.empty()) continue;
        const std::string why = devices.run(line);
        if (wl_display_roundtrip(display.get()) < 0) {
            std::printf("err the display went away\n");
            return 3;
        }
        std::printf(why.empty() ? "ok\n" : "err %s\n", why.c_str());
    }
    return 0;
}
