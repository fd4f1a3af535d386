// The per-connection error trap (see error_trap.h).
#include "x11/error_trap.h"

#include <X11/Xlib.h>

namespace rt::x11 {
namespace {

// The traps open now, innermost first: the process's, since Xlib's
// handler is.
ErrorTrap* g_innermost = nullptr;

int on_error(Display* display, XErrorEvent* error) {
    return ErrorTrap::handle_error(display, error->error_code);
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
    XSetErrorHandler(on_error);
}

int ErrorTrap::handle_error(Display* display, unsigned char code) {
    for (ErrorTrap* t = g_innermost; t; t = t->m_outer)
        if (t->m_display == display) {
            if (t->m_errors++ == 0) t->m_first_code = code;
            break;
        }
    return 0;
}

}  // namespace rt::x11
