// A connection that survives being lost (see connection.h).
#include "x11/connection.h"

#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <fcntl.h>

namespace rt::x11 {
namespace {

// Xlib calls this first for any connection that breaks; returning lets the
// connection's exit handler decide, which does not exit.
int io_error_returns(Display*) {
    return 0;
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) return nullptr;
    ::fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display) : m_display(display) {
    XSetIOErrorHandler(io_error_returns);
    XSetIOErrorExitHandler(m_display, lost_handler, this);
    ErrorTrap::install();
}

Connection::~Connection() {
    // A lost Display is still Xlib's to free: closing it sends nothing.
    XCloseDisplay(m_display);
}

void Connection::lost_handler(Display*, void* self) {
    static_cast<Connection*>(self)->m_lost = true;
}

int Connection::fd() const {
    return ConnectionNumber(m_display);
}

int Connection::pending() {
    if (m_lost) return 0;
    const int n = XPending(m_display);
    return m_lost ? 0 : n;
}

}  // namespace rt::x11
