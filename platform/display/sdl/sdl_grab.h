// The keyboard and the pointer held for one window while the program covers
// the screen, so that neither the desktop's shortcuts nor other programs
// get them.
//
// On X11 the grabs are taken with the X server's own requests, whose
// answers say whether they took effect: SDL's keyboard grab can report a
// grab that the server refused, its pointer grab blocks for seconds and
// then gives up for good when another program holds the pointer, and SDL
// lets go of the grabs whenever the focus of its windows changes. So the
// grabs are taken again after the window's events, retried while refused,
// and a refusal that lasts is said on stderr, as is the grab once it is
// had after all. Elsewhere SDL's grab is all there is, and what SDL
// reports of it is what is checked.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace rt {

class InputGrab {
public:
    InputGrab() = default;
    InputGrab(const InputGrab&) = delete;
    InputGrab& operator=(const InputGrab&) = delete;

    // Holds the keyboard and the pointer for `window` from now on; null
    // lets go of them (a window that is going away must be let go of
    // before it goes).
    void hold(SDL_Window* window, uint64_t now_ms);
    // Takes again what may have been let go of, and says what changed.
    void renew(uint64_t now_ms);
    // When to try again for a grab that is refused; empty while nothing is
    // wanted or everything is held.
    std::optional<uint64_t> retry_at() const;

private:
    struct Device {
        const char* name;
        bool held = false;
        uint64_t refused_since = 0;  // when it was wanted and not had
        bool told = false;           // the refusal was said on stderr
    };
    // Asks for both grabs; fills in what was had and why not.
    void take(const char*& keyboard_refusal, const char*& pointer_refusal);
    void release();
    void note(Device& d, const char* refusal, uint64_t now_ms);

    SDL_Window* m_window = nullptr;
    bool m_server_grab = false;  // taken with the X server's requests
    Device m_keyboard{"keyboard"};
    Device m_pointer{"pointer"};
    uint64_t m_last_try = 0;
};

}  // namespace rt
