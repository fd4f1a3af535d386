// The keyboard and the pointer held for one window through SDL's own grabs,
// where the display has no X connection of its own to hold them with
// (x11_guard.h): what SDL reports of them is what is checked, again after
// the window's events and while refused, and a refusal that lasts is said
// on stderr (grab_report.h).
#pragma once

#include "display/sdl/grab_report.h"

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
    // Looks again at what may have been let go of, and says what changed.
    void renew(uint64_t now_ms);
    // When to look again at a grab that is refused; empty while nothing is
    // wanted or everything is held.
    std::optional<uint64_t> retry_at() const;

private:
    SDL_Window* m_window = nullptr;
    GrabReport m_report;
    uint64_t m_last_try = 0;
};

}  // namespace rt
