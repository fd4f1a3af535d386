// A saver for the watcher's tests, run by the watcher as its saver ("/s"):
// it speaks the lock's channel (kernel/lock_wire.h) and does what the
// forwarded keys tell it, so that a test can make it end every way a saver
// can end.
//
//   It fills XSCREENSAVER_WINDOW with one colour (FAKE_SAVER_COLOUR, hex
//   RRGGBB, green by default), then sends `ready`, and answers each ping
//   with a pong. The keys it is sent, by their keysym:
//     u  `unlocked`, then exit 0       c  `closed`, then exit 0
//     w  `wrong_password`              x  exit 1, no report
//     k  SIGKILL on itself             h  stops answering pings
//     e  exit 0, no report
//   With FAKE_SAVER_EXIT=N it exits with code N at once, before `ready`;
//   with FAKE_SAVER_NO_READY set it draws but never says `ready`.
//   FAKE_SAVER_LOG names a file to which it adds a line at its start,
//   "start tries=T wait=W protected=P fds=0,1,2,... channel=C"
//   (BRIVEL_LOCK_TRIES, BRIVEL_LOCK_WAIT and BRIVEL_LOCK_PROTECTED as it got
//   them, the descriptors it inherited), and
//   "key K" and "button B X Y" for what it is sent.
#include "kernel/lock_wire.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void log_line(const std::string& line) {
    const char* path = std::getenv("FAKE_SAVER_LOG");
    if (!path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

const char* env_or(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

void report(int fd, rt::lock::Report kind) {
    rt::lock::ReportMessage m;
    m.kind = kind;
    ::send(fd, &m, sizeof m, MSG_NOSIGNAL);
}

void paint(Display* d, Window w, unsigned long pixel) {
    XSetWindowBackground(d, w, pixel);
    XClearWindow(d, w);
    XSync(d, False);
}

// The descriptors it was started with, "0,1,2,...".
std::string open_descriptors() {
    std::string list;
    for (int fd = 0; fd < 1024; ++fd)
        if (::fcntl(fd, F_GETFD) >= 0) list += (list.empty() ? "" : ",") + std::to_string(fd);
    return list;
}

}  // namespace

int main() {
    log_line(std::string("start tries=") + env_or(rt::lock::TRIES_VARIABLE, "none") +
             " wait=" + env_or(rt::lock::WAIT_VARIABLE, "none") +
             " protected=" + env_or(rt::lock::PROTECTED_VARIABLE, "none") + " fds=" + open_descriptors() +
             " channel=" + env_or(rt::lock::FD_VARIABLE, "none"));
    if (const char* code = std::getenv("FAKE_SAVER_EXIT")) return std::atoi(code);
    const char* fd_text = std::getenv(rt::lock::FD_VARIABLE);
    const char* window_text = std::getenv("XSCREENSAVER_WINDOW");
    if (!fd_text || !window_text) {
        std::fprintf(stderr, "fake saver: no channel or window\n");
        return 3;
    }
    const int channel = std::atoi(fd_text);
    const Window window = std::strtoul(window_text, nullptr, 0);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 4;
    const unsigned long pixel = std::strtoul(env_or("FAKE_SAVER_COLOUR", "00ff00"), nullptr, 16);
    XSelectInput(d, window, ExposureMask);
    paint(d, window, pixel);
    if (!std::getenv("FAKE_SAVER_NO_READY")) report(channel, rt::lock::Report::ready);

    bool hang = false;
    for (;;) {
        pollfd fds[2] = {{channel, POLLIN, 0}, {ConnectionNumber(d), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
        }
        if (!fds[0].revents) continue;
        rt::lock::InputMessage m;
        const ssize_t n = ::recv(channel, &m, sizeof m, 0);
        if (n == 0) return 2;  // the watcher is gone
        if (n != sizeof m) continue;
        switch (m.kind) {
            case rt::lock::Input::ping:
                if (!hang) report(channel, rt::lock::Report::pong);
                break;
            case rt::lock::Input::button_press:
                log_line("button " + std::to_string(m.button) + " " + std::to_string(m.x) + " " + std::to_string(m.y));
                break;
            case rt::lock::Input::key_press: {
                const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(m.keycode), 0, 0);
                const char* name = XKeysymToString(sym);
                log_line(std::string("key ") + (name ? name : "?"));
                switch (sym) {
                    case XK_u:
                        report(channel, rt::lock::Report::unlocked);
                        return 0;
                    case XK_c:
                        report(channel, rt::lock::Report::closed);
                        return 0;
                    case XK_w:
                        report(channel, rt::lock::Report::wrong_password);
                        break;
                    case XK_x:
                        return 1;
                    case XK_e:
                        return 0;
                    case XK_k:
                        ::raise(SIGKILL);
                        break;
                    case XK_h:
                        hang = true;
                        break;
                    default:
                        break;
                }
                break;
            }
            default:
                break;
        }
    }
}
