#include "e2e/attacker.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

namespace e2e {
namespace {

// Requests about a window that went away fail; that is no failure of the
// test's own.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

// The error handler belongs to the whole process, not to one connection. Without it Xlib's default
// handler would end the program on the first BadWindow. The result is null when the display cannot
// be opened.
Display* connect(const std::string& name) {
    XSetErrorHandler(ignore_error);
    return XOpenDisplay(name.c_str());
}

}  // namespace

GrabProbe::GrabProbe(const std::string& display, std::chrono::milliseconds period)
    : m_display(connect(display)), m_period(period) {
    if (m_display) m_thread = std::thread([this] { run(); });
}

GrabProbe::~GrabProbe() {
    // The thread uses the connection until it is joined, so the order is flag, join, close. The
    // wait can last about one period, because the flag is read only between rounds.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_display) XCloseDisplay(m_display);
}

void GrabProbe::run() {
    const ::Window root = DefaultRootWindow(m_display);
    while (!m_stop) {
        ++m_attempts;
        // A grab succeeds only while no other client holds the device. It is given back at once,
        // so that the probe does not itself keep input from others. One round adds one to the
        // attempts and at most one to each success count.
        if (XGrabKeyboard(m_display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess) {
            ++m_keyboard;
            XUngrabKeyboard(m_display, CurrentTime);
        }
        if (XGrabPointer(m_display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                         CurrentTime) == GrabSuccess) {
            ++m_pointer;
            XUngrabPointer(m_display, CurrentTime);
        }
        // Sends the buffered ungrabs now; otherwise a pointer grab just won could last through the
        // sleep.
        XSync(m_display, False);
        std::this_thread::sleep_for(m_period);
    }
}

FocusThief::FocusThief(const std::string& display) : m_display(connect(display)) {
    if (!m_display) return;
    XSetWindowAttributes a{};
    // Keeps a window manager from intercepting the map request. The window must be viewable before
    // the thread starts, since the server refuses focus to one that is not.
    a.override_redirect = True;
    a.event_mask = KeyPressMask | KeyReleaseMask;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 2, 2, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
    XMapWindow(m_display, m_window);
    XSync(m_display, False);
    m_thread = std::thread([this] { run(); });
}

FocusThief::~FocusThief() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_display) XCloseDisplay(m_display);
}

void FocusThief::run() {
    while (!m_stop) {
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        // Counts requests made, not focus won.
        ++m_steals;
        XSync(m_display, False);
        // XSync has already brought in waiting events and, with False, kept them queued. Key
        // releases are read here too, but not counted.
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == KeyPress) ++m_keys;
        }
        std::this_thread::sleep_for(50ms);
    }
}

WindowAttacker::WindowAttacker(const std::string& display) : m_display(connect(display)) {}

WindowAttacker::~WindowAttacker() {
    if (m_display) XCloseDisplay(m_display);
}

void WindowAttacker::send_click(unsigned long window, unsigned button) {
    // The server marks events from XSendEvent as synthetic, so the receiver can tell them from
    // real input. With True for propagation, an event that no client selected on the window climbs
    // to its ancestors.
    for (const int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.window = window;
        e.xbutton.root = DefaultRootWindow(m_display);
        e.xbutton.x = e.xbutton.y = e.xbutton.x_root = e.xbutton.y_root = 20;
        e.xbutton.button = button;
        e.xbutton.same_screen = True;
        XSendEvent(m_display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XSync(m_display, False);
}

void WindowAttacker::send_key(unsigned long window) {
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(m_display);
        // A key event carries a keycode, so Escape is looked up in this display's own keyboard
        // mapping.
        e.xkey.keycode = XKeysymToKeycode(m_display, XK_Escape);
        e.xkey.same_screen = True;
        XSendEvent(m_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XSync(m_display, False);
}

void WindowAttacker::unmap(unsigned long window) {
    XUnmapWindow(m_display, window);
    XSync(m_display, False);
}

void WindowAttacker::move_resize(unsigned long window, int x, int y, int width, int height) {
    XMoveResizeWindow(m_display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_display, False);
}

void WindowAttacker::iconify(unsigned long window) {
    // This only sends a message to the root window; a window manager has to act on it.
    XIconifyWindow(m_display, window, DefaultScreen(m_display));
    XSync(m_display, False);
}

void WindowAttacker::kill_client(unsigned long window) {
    // Ends the connection of the client that created the window, whereas destroy removes just the
    // window and its subwindows.
    XKillClient(m_display, window);
    XSync(m_display, False);
}

void WindowAttacker::destroy(unsigned long window) {
    XDestroyWindow(m_display, window);
    XSync(m_display, False);
}

RaisingRival::RaisingRival(const std::string& display, bool grab) : m_display(connect(display)) {
    if (!m_display) return;
    Display* d = m_display;
    const ::Window root = DefaultRootWindow(d);
    if (grab)
        m_grabbed = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess &&
                    XGrabPointer(d, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                 CurrentTime) == GrabSuccess;
    XColor magenta{};
    magenta.red = magenta.blue = 0xFFFF;
    magenta.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &magenta);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = magenta.pixel;
    a.event_mask = VisibilityChangeMask;
    const int screen = DefaultScreen(d);
    m_window = XCreateWindow(d, root, 0, 0, static_cast<unsigned>(DisplayWidth(d, screen)),
                             static_cast<unsigned>(DisplayHeight(d, screen)), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    XClassHint hint{const_cast<char*>("rival"), const_cast<char*>("Rival")};
    XSetClassHint(d, m_window, &hint);
    XStoreName(d, m_window, "rival locker");
    XSelectInput(d, root, SubstructureNotifyMask);
    XMapRaised(d, m_window);
    XSync(d, False);
    m_thread = std::thread([this] { run(); });
}

void RaisingRival::run() {
    Display* d = m_display;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    while (!m_stop) {
        if (!XPending(d)) {
            ::poll(&fd, 1, 20);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        bool raise = false;
        if (e.type == VisibilityNotify && e.xvisibility.window == m_window &&
            e.xvisibility.state != VisibilityUnobscured) {
            ++m_covered;
            raise = true;
        } else if ((e.type == ConfigureNotify && e.xconfigure.window != m_window) ||
                   (e.type == MapNotify && e.xmap.window != m_window)) {
            raise = true;
        }
        if (raise) {
            XRaiseWindow(d, m_window);
            XFlush(d);
        }
    }
}

void RaisingRival::leave() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_display) {
        if (m_window) XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    m_display = nullptr;
}

void reparent_and_leave(const std::string& display, const std::vector<unsigned long>& windows) {
    Display* d = connect(display);
    if (!d) return;
    const int screen = DefaultScreen(d);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    const ::Window own = XCreateWindow(d, DefaultRootWindow(d), 0, 0, static_cast<unsigned>(DisplayWidth(d, screen)),
                                       static_cast<unsigned>(DisplayHeight(d, screen)), 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(d, own);
    // Closing the connection destroys this client's window along with the windows moved into it.
    // They are not in its save-set, which would have had the server move them out first.
    for (const unsigned long w : windows) XReparentWindow(d, w, own, 0, 0);
    XSync(d, False);
    XCloseDisplay(d);
}

// A refused open is retried after a millisecond until the span ends, so slots freed meanwhile are
// taken too. The result counts all connections held, including those from earlier calls.
size_t ConnectionHog::take_all(std::chrono::milliseconds span) {
    // Xlib says on standard error why each refused connection was refused.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
        if (Display* d = XOpenDisplay(m_name.c_str()))
            m_held.push_back(d);
        else
            std::this_thread::sleep_for(1ms);
    }
    if (saved >= 0) ::dup2(saved, STDERR_FILENO);
    for (const int fd : {saved, null})
        if (fd >= 0) ::close(fd);
    return m_held.size();
}

void ConnectionHog::release() {
    for (Display* d : m_held) XCloseDisplay(d);
    // Forgets the closed connections, so that a second release cannot close them again.
    m_held.clear();
}

unsigned long WindowAttacker::cover(int x, int y, int width, int height, bool override_redirect) {
    XSetWindowAttributes a{};
    a.override_redirect = override_redirect ? True : False;
    XColor green{};
    green.green = 0xFFFF;
    green.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(m_display, DefaultColormap(m_display, DefaultScreen(m_display)), &green);
    a.background_pixel = green.pixel;
    const ::Window w = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &a);
    if (!override_redirect) {
        // The state is set before mapping because a window manager reads it when it takes on the
        // window.
        const Atom state = XInternAtom(m_display, "_NET_WM_STATE", False);
        Atom above = XInternAtom(m_display, "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(m_display, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&above), 1);
    }
    XMapRaised(m_display, w);
    XSync(m_display, False);
    return w;
}

}  // namespace e2e
