// A session whose input may come from the display's own connection to the X
// server (X11Guard) as well as from SDL: while the guard holds the grabs of
// the session's window, or watches another program's window for the
// session, the session waits on both connections (and on sources of its
// own) and hands over what the guard's connection brings.
#pragma once

#include "display/sdl/session.h"
#include "display/sdl/x11_guard.h"

#include <array>

namespace rt {

class GuardedSession : public Session {
public:
    bool wait(std::optional<uint64_t> deadline_ms) override;
    std::optional<uint64_t> wake_at() const override;
    void receive(std::vector<InputEvent>& input) override;

protected:
    // `guard`: the display's own X connection, or null where it has none.
    GuardedSession(const SessionContext& context, X11Guard* guard) : Session(context), m_guard(guard) {}
    bool guarded() const { return m_guard && m_guard->active(); }
    // Descriptors of the session's own to wait on besides the two
    // connections (-1: none).
    virtual std::array<int, 2> own_fds() const { return {-1, -1}; }

    X11Guard* const m_guard;
    int m_sdl_fd = -1;  // SDL's connection to the X server, while guarded
};

}  // namespace rt
