#include "display/sdl/guarded_session.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace rt {

bool GuardedSession::wait(std::optional<uint64_t> deadline_ms) {
    if (!guarded()) return false;
    // SDL's waiting knows only its own connection: the two connections are
    // waited on together, once neither has anything read already.
    SDL_PumpEvents();
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || m_guard->queued()) return true;
    int timeout = -1;
    if (deadline_ms) {
        const uint64_t now = now_ms();
        if (*deadline_ms <= now) return true;
        timeout = static_cast<int>(std::min<uint64_t>(*deadline_ms - now, INT_MAX));
    }
    // A descriptor of -1 is passed over.
    const std::array<int, 2> own = own_fds();
    std::array<pollfd, 4> fds{{{m_guard->fd(), POLLIN, 0},
                               {own[0], POLLIN, 0},
                               {m_sdl_fd, POLLIN, 0},
                               {own[1], POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) SDL_Delay(10);
    return true;
}

std::optional<uint64_t> GuardedSession::wake_at() const {
    return guarded() ? m_guard->check_at() : std::nullopt;
}

void GuardedSession::receive(std::vector<InputEvent>& input) {
    if (!guarded()) return;
    const size_t before = input.size();
    m_guard->dispatch(input, now_ms());
    // The guard reports the pointer in the desktop's pixels.
    if (scale() == 1) return;
    for (size_t i = before; i < input.size(); ++i) {
        InputEvent& in = input[i];
        if (in.kind == InputEvent::Kind::mouse_move || in.kind == InputEvent::Kind::pointer_placed ||
            in.kind == InputEvent::Kind::button_down || in.kind == InputEvent::Kind::button_up) {
            in.x = unscaled(in.x);
            in.y = unscaled(in.y);
        }
    }
}

}  // namespace rt
