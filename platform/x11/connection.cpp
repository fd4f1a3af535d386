// A connection that survives being lost (see connection.h).
#include "x11/connection.h"

#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <fcntl.h>

#include <algorithm>
#include <vector>

namespace rt::x11 {
namespace {

// The Connections open now, and those of them that live on when lost.
std::vector<Display*> g_open;
std::vector<Display*> g_surviving;

// The I/O error handler that was the process's before this one: Xlib's
// default, which says so on stderr and ends the process.
XIOErrorHandler g_before = nullptr;

bool holds(const std::vector<Display*>& displays, Display* display) {
    return std::find(displays.begin(), displays.end(), display) != displays.end();
}

void drop(std::vector<Display*>& displays, Display* display) {
    displays.erase(std::remove(displays.begin(), displays.end(), display), displays.end());
}

// Xlib calls this first for any connection that breaks. For a Connection
// that lives on, returning lets its exit handler decide, which does not
// exit; any other goes the way it went before.
int on_io_error(Display* display) {
    if (holds(g_surviving, display) || !g_before) return 0;
    return g_before(display);
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) return nullptr;
    ::fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<Connection>(new Connection(display));
}

Connection::Connection(Display* display) : m_display(display) {
    g_open.push_back(m_display);
    g_surviving.push_back(m_display);
    const XIOErrorHandler before = XSetIOErrorHandler(on_io_error);
    if (before != on_io_error) g_before = before;
    XSetIOErrorExitHandler(m_display, lost_handler, this);
    ErrorTrap::install();
}

Connection::~Connection() {
    drop(g_open, m_display);
    drop(g_surviving, m_display);
    // A lost Display is still Xlib's to free: closing it sends nothing.
    XCloseDisplay(m_display);
}

void Connection::end_process_when_lost() {
    drop(g_surviving, m_display);
}

bool Connection::is_one(Display* display) {
    return holds(g_open, display);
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
