// The desk's camera and terminal (see desk.h).
#include "e2e/desk.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <memory>

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Xlib's default handler ends the process on a protocol error. With this one a refused request is
// dropped and the program goes on, as when Terminal::run() asks for the focus before its window is
// viewable.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

// The error handler belongs to the whole process, so it covers every Xlib connection, not just
// this one. The result is null when the display cannot be opened, which both constructors check
// before going on.
Display* connect(const std::string& name) {
    XSetErrorHandler(ignore_error);
    return XOpenDisplay(name.c_str());
}

unsigned long pixel_of(Display* display, Rgb colour) {
    XColor c{};
    // XColor channels have 16 bits; times 257 spreads 0 to 255 over the full range, so 255 becomes
    // 65535 and DESK's red of 40 becomes 10280.
    c.red = static_cast<unsigned short>(((colour >> 16) & 0xFF) * 257);
    c.green = static_cast<unsigned short>(((colour >> 8) & 0xFF) * 257);
    c.blue = static_cast<unsigned short>((colour & 0xFF) * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &c);
    return c.pixel;
}

// The pixels of `image` that are `pixel`: read from its rows directly
// where it has 32 bits a pixel (every 24-bit server here), which keeps a
// picture of the whole screen to a fraction of a millisecond.
int count_pixel(XImage* image, unsigned long pixel) {
    int n = 0;
    // Bits outside the three colour masks may hold anything, so both sides of the comparison drop
    // them.
    const unsigned long mask = image->red_mask | image->green_mask | image->blue_mask;
    if (image->bits_per_pixel == 32) {
        const uint32_t want = static_cast<uint32_t>(pixel & mask);
        for (int y = 0; y < image->height; ++y) {
            // Rows lie bytes_per_line apart, which may include padding, so the step is made in
            // bytes before the cast.
            const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<long>(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x) n += (row[x] & mask) == want;
        }
        return n;
    }
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) n += (XGetPixel(image, x, y) & mask) == (pixel & mask);
    return n;
}

}  // namespace

DeskCamera::DeskCamera(const std::string& display) : m_display(connect(display)) {
    if (!m_display) return;
    m_desk_pixel = pixel_of(m_display, DESK);
    m_width = DisplayWidth(m_display, DefaultScreen(m_display));
    m_height = DisplayHeight(m_display, DefaultScreen(m_display));
    // Started last, since run() reads the pixel value and the size without a lock.
    m_thread = std::thread([this] { run(); });
}

DeskCamera::~DeskCamera() {
    m_stop = true;
    // The thread uses the connection until it returns, so it is joined before the close. It is not
    // joinable if the display never opened.
    if (m_thread.joinable()) m_thread.join();
    if (m_display) XCloseDisplay(m_display);
}

void DeskCamera::count() {
    m_counting = false;
    m_frames = m_desk_frames = m_most = 0;
    m_last_desk = 0;
    // Raised last, so that a pass of run() that sees it newly raised adds to cleared totals.
    m_counting = true;
}

bool DeskCamera::wait_for_whole_desk(std::chrono::milliseconds limit) {
    // On an 800x600 screen this is 480000: a single pixel of another colour fails the test.
    const int whole = m_width * m_height;
    return wait_for([whole](int desk) { return desk == whole; }, limit);
}

void DeskCamera::run() {
    const ::Window root = DefaultRootWindow(m_display);
    const auto destroy = [](XImage* i) { XDestroyImage(i); };
    while (!m_stop) {
        std::unique_ptr<XImage, decltype(destroy)> shot(
            XGetImage(m_display, root, 0, 0, static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                      AllPlanes, ZPixmap),
            destroy);
        // Read before the pixels are counted, so that the counting does not make the picture look
        // later than it is.
        const Clock::time_point taken = Clock::now();
        // A failed request is neither counted nor numbered; the pause keeps repeated failures from
        // spinning.
        if (!shot) {
            std::this_thread::sleep_for(1ms);
            continue;
        }
        const int desk = count_pixel(shot.get(), m_desk_pixel);
        if (m_counting) {
            ++m_frames;
            if (desk > 0) {
                ++m_desk_frames;
                m_last_desk = taken.time_since_epoch().count();
                if (desk > m_most) m_most = desk;
            }
        }
        // Stored before the number goes up: wait_for() reads the number first, so a new enough
        // number comes with a count at least as new. Called at number 5, it waits for 7, as
        // picture 6 may already be under way.
        m_shot_desk = desk;
        ++m_shot;
    }
}

Terminal::Terminal(const std::string& display) : m_display(connect(display)) {
    if (!m_display) return;
    const int screen = DefaultScreen(m_display);
    XSetWindowAttributes a{};
    // The server paints the background itself, so run() needs no drawing code.
    a.background_pixel = pixel_of(m_display, DESK);
    a.event_mask = KeyPressMask | FocusChangeMask | StructureNotifyMask;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0,
                             static_cast<unsigned>(DisplayWidth(m_display, screen)),
                             static_cast<unsigned>(DisplayHeight(m_display, screen)), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWEventMask, &a);
    XStoreName(m_display, m_window, "terminal");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(m_display, m_window, &hints);
    Atom fullscreen = XInternAtom(m_display, "_NET_WM_STATE_FULLSCREEN", False);
    // Set before the window is mapped, as a window manager reads the initial state then. Format 32
    // data is passed as longs, which an Atom matches.
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullscreen), 1);
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
    // From here until the join in the destructor, only the thread uses the connection.
    m_thread = std::thread([this] { run(); });
}

Terminal::~Terminal() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_display) XCloseDisplay(m_display);
}

void Terminal::run() {
    pollfd p{ConnectionNumber(m_display), POLLIN, 0};
    while (!m_stop) {
        // Emptied before the poll, because events already in Xlib's queue do not make the socket
        // readable.
        while (XPending(m_display)) {
            XEvent e;
            XNextEvent(m_display, &e);
            if (e.type == KeyPress && e.xkey.window == m_window) ++m_keys;
            // Never cleared again: after the first focus the window stops raising itself and
            // asking, even if it loses the focus later.
            if (e.type == FocusIn && e.xfocus.window == m_window) m_focused = true;
        }
        // Once shown (the window manager maps it in a frame of its own),
        // it takes the focus, as the window a person last typed in. A
        // window manager still starting may miss the first request to map.
        if (!m_focused) {
            XMapRaised(m_display, m_window);
            XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
            // Sends the requests now rather than leaving them buffered during the poll, whose 10
            // ms limit also bounds how late m_stop is noticed.
            XFlush(m_display);
        }
        ::poll(&p, 1, 10);
    }
}

}  // namespace e2e
