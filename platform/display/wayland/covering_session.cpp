#include "display/wayland/covering_session.h"

namespace rt::wl {
namespace {

// The most round trips to wait for the compositor's answer to the lock
// before unlocking: it answers within one once every surface has a picture.
constexpr int ANSWER_ROUNDTRIPS = 20;

// Exit code of a saver whose lock the compositor refused or ended.
constexpr int LOCK_REFUSED = 1;

}  // namespace

struct CoveringSession::LockRole final : OutputCoverSession::CoverRole {
    LockRole(CoveringSession& s, Cover& c) : session(s), cover(c) {}
    void abandon() override { wl::abandon(lock_surface); }
    CoveringSession& session;
    Cover& cover;
    LockSurface lock_surface;
};

CoveringSession::~CoveringSession() {
    if (m_finished || m_unlocked || !m_lock) return;
    // The program ends with the saver still up: the lock, its surfaces and
    // their pictures stay as they are for the compositor, which keeps every
    // output covered once the connection is gone.
    abandon_covers();
    wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_lock));
    m_lock = nullptr;
}

Presentation CoveringSession::arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) {
    if (!m_lock && !m_finished) {
        m_lock = ext_session_lock_manager_v1_lock(context().connection.lock_manager());
        ext_session_lock_v1_add_listener(m_lock, &LISTENER, this);
    }
    return OutputCoverSession::arrange(windows, active, covered);
}

void CoveringSession::make_role(Cover& cover) {
    if (!m_lock) return;
    auto role = std::make_unique<LockRole>(*this, cover);
    role->lock_surface.reset(ext_session_lock_v1_get_lock_surface(m_lock, cover.surface.get(), cover.output_proxy));
    ext_session_lock_surface_v1_add_listener(role->lock_surface.get(), &SURFACE_LISTENER, role.get());
    cover.role = std::move(role);
}

void CoveringSession::finish() {
    if (!m_lock || m_finished || m_unlocked) return;
    // The compositor answers the lock once every surface shows a picture;
    // until it has, the lock can only be unlocked by waiting for it.
    for (int i = 0; i < ANSWER_ROUNDTRIPS && !m_locked && !m_finished; ++i)
        if (!context().connection.roundtrip()) return;
    if (m_finished) return;
    if (!m_locked) return;
    ext_session_lock_v1_unlock_and_destroy(m_lock);
    m_lock = nullptr;
    m_unlocked = true;
    covers().clear();
    // The compositor has seen the unlock before the program goes on.
    (void)context().connection.roundtrip();
}

void CoveringSession::finished() {
    m_finished = true;
    const bool had = m_locked;
    if (had)
        ext_session_lock_v1_unlock_and_destroy(m_lock);
    else
        ext_session_lock_v1_destroy(m_lock);
    m_lock = nullptr;
    covers().clear();
    const std::string why = had ? "the Wayland compositor ended the session lock"
                                : "the Wayland compositor refused the session lock (another program holds it)";
    // The runtime says why, as the program's input ends.
    fail(EndOfInput{LOCK_REFUSED, why});
}

const ext_session_lock_v1_listener CoveringSession::LISTENER = {
    .locked = [](void* data, ext_session_lock_v1*) { static_cast<CoveringSession*>(data)->m_locked = true; },
    .finished = [](void* data, ext_session_lock_v1*) { static_cast<CoveringSession*>(data)->finished(); },
};

const ext_session_lock_surface_v1_listener CoveringSession::SURFACE_LISTENER = {
    .configure =
        [](void* data, ext_session_lock_surface_v1* surface, uint32_t serial, uint32_t width, uint32_t height) {
            auto* role = static_cast<LockRole*>(data);
            ext_session_lock_surface_v1_ack_configure(surface, serial);
            role->session.configured(role->cover, static_cast<int>(width), static_cast<int>(height));
        },
};

}  // namespace rt::wl
