#include "display/sdl/embedded_session.h"

#include "display/sdl/sdl_x11.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace rt {
namespace {

// The write end of the pipe that wakes the wait when the host ends the
// saver with SIGTERM.
int g_terminate_pipe = -1;

void on_terminate(int) {
    const char byte = 1;
    if (g_terminate_pipe >= 0) (void)!write(g_terminate_pipe, &byte, 1);
}

}  // namespace

EmbeddedSession::EmbeddedSession(const SessionContext& context, X11Guard& guard, SdlWindowPtr window,
                                 LockChannel* locker)
    : GuardedSession(context, &guard),
      m_window(std::move(window)),
      m_surface(context.desktop.w, context.desktop.h),
      m_channel(locker) {}

EmbeddedSession::~EmbeddedSession() {
    m_surface.release();
    m_window.reset();
}

Status EmbeddedSession::start() {
    if (const std::optional<X11Window> x = x11_window_of(m_window.get())) {
        m_sdl_fd = x11_fd(*x);
        // The host may destroy its window while SDL draws into it: the
        // guard sees it go and the program ends with 0, not by the error
        // of a request on a window that is no more.
        x11_forgive_errors_on(*x);
        m_guard->watch(x->window);
        if (m_channel) {
            m_locker = std::make_unique<LockerInput>(
                *m_channel, [guard = m_guard](unsigned keycode, unsigned state, bool press, unsigned long time) {
                    return guard->key(keycode, state, press, time);
                });
            m_origin = m_guard->window_origin(x->window).value_or(Point{});
        }
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_terminate_fd = fds[0];
        g_terminate_pipe = fds[1];
        struct sigaction sa {};
        sa.sa_handler = on_terminate;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
    }
    return m_surface.bind(m_window.get());
}

void EmbeddedSession::presented() {
    if (m_locker) m_locker->presented();
}

Rect EmbeddedSession::pointer_bounds(const Rect& screen) const {
    // In a locker's window, the locker's cover over the whole X screen, as
    // the covering window's would be.
    if (m_locker) return m_guard->screen().offset(-m_origin.x, -m_origin.y);
    return screen;
}

Point EmbeddedSession::corner() const {
    if (m_locker) return m_origin;
    Point p;
    SDL_GetWindowPosition(m_window.get(), &p.x, &p.y);
    return p;
}

bool EmbeddedSession::passes(const SDL_WindowEvent& event) const {
    return event.event == SDL_WINDOWEVENT_EXPOSED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED;
}

WindowRole EmbeddedSession::role(Uint32 sdl_id) const {
    return m_window && SDL_GetWindowID(m_window.get()) == sdl_id ? WindowRole::screen : WindowRole::none;
}

std::array<int, 2> EmbeddedSession::own_fds() const {
    return {m_terminate_fd, m_locker ? m_locker->fd() : -1};
}

void EmbeddedSession::receive(std::vector<InputEvent>& input) {
    if (!guarded()) return;
    m_guard->dispatch(input, now_ms());
    // A locker's records, as the guard's own grabs would bring them.
    if (m_locker) m_locker->receive(input);
}

bool EmbeddedSession::ended() {
    if (m_guard->window_gone()) return true;
    if (m_locker && m_locker->closed()) return true;
    char byte;
    return m_terminate_fd >= 0 && read(m_terminate_fd, &byte, 1) == 1;
}

void EmbeddedSession::after_events(bool) {
    if (m_guard->take_exposed()) m_surface.mark_lost();
    if (m_surface.whole_due() && m_surface.present_whole()) presented();
}

}  // namespace rt
