#include "display/sdl/session.h"

#include <algorithm>

namespace rt {

void FocusState::depart(Uint32 sdl_id) {
    // Only the last few matter: their focus losses come right after.
    constexpr size_t KEPT = 8;
    if (departed.size() == KEPT) departed.erase(departed.begin());
    departed.push_back(sdl_id);
}

bool FocusState::departed_lately(Uint32 sdl_id) const {
    return std::find(departed.begin(), departed.end(), sdl_id) != departed.end();
}

bool FocusState::give(SDL_Window* to) {
    if (SDL_SetWindowInputFocus(to) != 0) return false;
    window = SDL_GetWindowID(to);
    return true;
}

}  // namespace rt
