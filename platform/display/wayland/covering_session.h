// The session while a window of the program covers the whole screen (a
// running saver), where the compositor has the session lock
// (ext-session-lock-v1): the screen is locked, with a lock surface on every
// output (output_cover_session.h), so that nothing but the program is seen
// and every input is the program's, whether the saver is protected or not.
//
// The lock ends (unlock_and_destroy) only when the program stops covering
// the screen (finish(): input closed the saver, or the password was right).
// In every other end (a crash, a kill, the program leaving with the saver
// still up) the lock stays: the compositor keeps every output covered until
// another locker takes over, which is what the watcher relies on. When the
// compositor refuses the lock (another program holds it) or ends it, the
// session says so and the program's input ends: it never shows unlocked.
#pragma once

#include "display/wayland/output_cover_session.h"

namespace rt::wl {

class CoveringSession final : public OutputCoverSession {
public:
    explicit CoveringSession(const SessionContext& context) : OutputCoverSession(context) {}
    ~CoveringSession() override;

    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    void finish() override;
    bool shown() const override { return m_locked && screen_shown(); }
    bool locked() const { return m_locked; }

private:
    struct LockRole;
    static const ext_session_lock_v1_listener LISTENER;
    static const ext_session_lock_surface_v1_listener SURFACE_LISTENER;
    void make_role(Cover& cover) override;
    void finished();

    ext_session_lock_v1* m_lock = nullptr;
    bool m_locked = false;
    bool m_finished = false;  // the compositor refused or ended it
    bool m_unlocked = false;
};

}  // namespace rt::wl
