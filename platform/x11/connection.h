// A connection to an X server that survives being lost.
//
// Xlib's way with a broken connection (the server gone, or another client
// ending this one with XKillClient, as `xkill` does) is to call the
// process's I/O error handler and then exit. A program that holds the
// screen must not end because some other client cut one of its
// connections, so each connection here has an exit handler of its own
// (XSetIOErrorExitHandler, libX11 1.8) that only marks it lost, and the
// process's I/O error handler returns instead of exiting. The owner then
// sees lost() and drops the connection, opening another if it needs one.
//
// Measured on this machine (libX11 1.8, Xvfb), with a window of the
// connection killed by XKillClient from a second connection: the I/O
// error handler, then the exit handler, are called once, at the first
// call that reads the broken socket (XPending after poll() reported it
// readable); the process lives on. Xlib marks the Display dead: further
// XPending, XSync, XFlush and requests return at once without calling
// either handler again, and XCloseDisplay on it frees it cleanly (no
// error under valgrind). Without an I/O error handler of the program's,
// Xlib's default one still exits the process (exit code 1) whatever the
// exit handler does, so both are needed.
//
// The process's I/O error handler returns only for Connections that live
// on; for any other connection of the process (one that a library such as
// SDL opened for itself), and for a Connection the program cannot go on
// without (end_process_when_lost), it hands the loss to the handler that
// was the process's before, Xlib's default: a line on stderr, exit code 1.
#pragma once

#include <memory>
#include <string>

struct _XDisplay;

namespace rt::x11 {

class Connection {
public:
    // Opens `name` (":0"; empty: DISPLAY); null when the server cannot be
    // reached. The socket is closed on exec.
    static std::unique_ptr<Connection> open(const std::string& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    _XDisplay* display() const { return m_display; }
    int fd() const;
    // Whether the server has cut the connection. Nothing sent on it after
    // that reaches the server.
    bool lost() const { return m_lost; }
    // Reads what has arrived, so that a broken connection is found out:
    // the number of events queued, 0 once lost.
    int pending();
    // From now on the loss of this connection ends the process as Xlib's
    // default handler does (a line on stderr, exit code 1), at the call
    // that finds it: for a program that cannot go on without it.
    void end_process_when_lost();

    // Whether `display` is a Connection's (the error trap's handler drops
    // its errors outside a trap).
    static bool is_one(_XDisplay* display);

private:
    explicit Connection(_XDisplay* display);
    static void lost_handler(_XDisplay*, void* self);

    _XDisplay* m_display;
    bool m_lost = false;
};

}  // namespace rt::x11
