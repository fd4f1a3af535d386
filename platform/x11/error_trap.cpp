// The per-connection error trap (see error_trap.h).
#include "x11/error_trap.h"

#include "x11/connection.h"

#include <X11/Xlib.h>

namespace rt::x11 {
namespace {

// The traps open now, innermost first: the process's, since Xlib's
// handler is.
ErrorTrap* g_innermost = nullptr;

// The handler that was the process's before this one (Xlib's default, or
// one that a library such as SDL set for its own connection).
XErrorHandler g_before = nullptr;

// The window whose errors are dropped on its connection (forgive()).
Display* g_forgiven_display = nullptr;
XID g_forgiven_window = 0;

int on_error(Display* display, XErrorEvent* error) {
    if (display == g_forgiven_display && error->resourceid == g_forgiven_window) return 0;
    if (ErrorTrap::trap_error(display, error->error_code) || Connection::is_one(display) || !g_before) return 0;
    return g_before(display, error);
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : m_display(display), m_outer(g_innermost) {
    install();
    XSync(m_display, False);
    g_innermost = this;
}

ErrorTrap::~ErrorTrap() {
    XSync(m_display, False);
    g_innermost = m_outer;
}

int ErrorTrap::errors() {
    XSync(m_display, False);
    return m_errors;
}

void ErrorTrap::install() {
    const XErrorHandler before = XSetErrorHandler(on_error);
    if (before != on_error) g_before = before;
}

void ErrorTrap::forgive(Display* display, unsigned long window) {
    install();
    g_forgiven_display = display;
    g_forgiven_window = window;
}

int ErrorTrap::handle_error(Display* display, unsigned char code) {
    trap_error(display, code);
    return 0;
}

bool ErrorTrap::trap_error(Display* display, unsigned char code) {
    for (ErrorTrap* t = g_innermost; t; t = t->m_outer)
        if (t->m_display == display) {
            if (t->m_errors++ == 0) t->m_first_code = code;
            return true;
        }
    return false;
}

}  // namespace rt::x11
