// The end of a preview, watched through poll: the self-pipe of SIGTERM and
// the shower's pidfd.
#include "display/miniature/end_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace rt::preview {

namespace {

// The write end of the live watch's pipe, for the signal handler.
volatile sig_atomic_t g_signal_pipe = -1;

void on_terminate(int) {
    const int saved = errno;
    const char byte = 1;
    if (g_signal_pipe >= 0) (void)!::write(g_signal_pipe, &byte, 1);
    errno = saved;
}

}  // namespace

EndWatch::EndWatch(pid_t shower) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_signal_read = fds[0];
        m_signal_write = fds[1];
        g_signal_pipe = m_signal_write;
        struct sigaction sa {};
        sa.sa_handler = on_terminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &sa, &m_old_handler);
    }
    m_shower = int(::syscall(SYS_pidfd_open, shower, 0));
    if (m_shower < 0) {
        if (errno == ESRCH) {
            m_shower_gone = true;
        } else if (shower == ::getppid()) {
            // No pidfds: the kernel's signal at the parent's end instead,
            // which the handler above turns into the same byte.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != shower) m_shower_gone = true;
        }
    }
}

EndWatch::~EndWatch() {
    if (m_signal_write >= 0) {
        ::sigaction(SIGTERM, &m_old_handler, nullptr);
        g_signal_pipe = -1;
        ::close(m_signal_write);
        ::close(m_signal_read);
    }
    if (m_shower >= 0) ::close(m_shower);
}

bool EndWatch::wait(int timeout_ms) {
    if (m_ended || m_shower_gone) return m_ended = true;
    pollfd fds[2] = {{m_signal_read, POLLIN, 0}, {m_shower, POLLIN, 0}};
    const int n = ::poll(fds, 2, timeout_ms);
    if (n <= 0) return false;  // the time is up, or a signal that is no end
    char byte;
    if ((fds[0].revents & POLLIN) && ::read(m_signal_read, &byte, 1) == 1) m_ended = true;
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) m_ended = true;
    return m_ended;
}

}  // namespace rt::preview
