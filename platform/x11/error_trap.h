// The X errors of one connection's requests, collected instead of fatal.
//
// Requests about windows that another client may have destroyed meanwhile
// fail with BadWindow and the like, and Xlib's default error handler ends
// the program. The process has one error handler for every connection;
// this one hands each error to the innermost trap open on its connection
// and drops the other errors of a Connection's (an error is never a reason
// for a program holding the screen to end). An error of any other
// connection outside a trap (one that a library such as SDL opened for
// itself) goes to the handler that was the process's before this one, as
// it did before: SDL's, then Xlib's default, which ends the program;
// except the errors about a window of another program that may go at any
// moment (forgive()), which are dropped on every connection. A trap syncs
// when it opens, so that only the requests made inside it count, and when
// asked for its errors and when it closes.
#pragma once

struct _XDisplay;

namespace rt::x11 {

class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The errors of the requests made since the trap opened (after a
    // round trip), and the error code of the first one.
    int errors();
    int first_code() const { return m_first_code; }

    // Makes the process's error handler this one (done by Connection and
    // by every trap), keeping the one before it for the errors above.
    static void install();
    // What the handler does with an error of `display` that a trap holds
    // or that is a Connection's.
    static int handle_error(_XDisplay* display, unsigned char code);
    // Counts the error in the innermost trap open on `display`; false
    // when none is.
    static bool trap_error(_XDisplay* display, unsigned char code);
    // From now on the errors of requests about `window` on `display` (a
    // host's window, drawn into through a library's connection) are
    // dropped: its owner may destroy it at any moment, and that ends the
    // program in its own way, not by an X error.
    static void forgive(_XDisplay* display, unsigned long window);

private:

    _XDisplay* m_display;
    ErrorTrap* m_outer;
    int m_errors = 0;
    int m_first_code = 0;
};

}  // namespace rt::x11
