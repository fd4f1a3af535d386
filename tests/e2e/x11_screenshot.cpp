// XGetImage of the root window, turned into 0x00RRGGBB by the image's
// channel masks so that any 24- or 32-bit server gives the same picture;
// the window tree and the few requests a desktop would make.
#include "e2e/x11_screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <memory>

namespace e2e {
namespace {

// The channel of `pixel` under `mask`, as a byte.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    // Without this a mask with no bits would keep the loop below from ever finding a set one.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The shifted mask is also the channel's greatest value, so dividing by it stretches any width
    // to 0..255. With mask 0xF800 the shift is 11 and bits is 31: a value of 31 gives 255 and 16
    // gives 131. An 8-bit channel comes out unchanged.
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<uint8_t>(value * 255 / bits);
}

// The program under test creates and destroys windows while the tests look
// at the window tree, so a window listed a moment ago may be gone by the
// next request. Xlib's default handler ends the process on that; here the
// request just fails (every caller checks its result) and anything other
// than a vanished window is still reported.
int tolerate_errors(Display* display, XErrorEvent* error) {
    if (error->error_code != BadWindow && error->error_code != BadDrawable) {
        char text[160] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "X error in the test's own connection: %s (request %d)\n", text, error->request_code);
    }
    // Xlib ignores the value; it is returning at all that lets the failed call come back to its
    // caller with a zero status.
    return 0;
}

// The children of `window`, bottom to top; none when it is gone.
std::vector<::Window> children_of(Display* display, ::Window window) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return {};
    // A window without children leaves a null list and a count of 0, which makes an empty vector.
    // The list is Xlib's allocation, so it is copied before it is freed.
    std::vector<::Window> found(children, children + count);
    if (children) XFree(children);
    return found;
}

}  // namespace

XConnection::XConnection(const std::string& name) : m_display(XOpenDisplay(name.c_str())) {
    // Xlib keeps one error handler for the whole process, not one per display: this one is
    // installed even when the connection failed, and it stays after the destructor.
    XSetErrorHandler(tolerate_errors);
}

XConnection::~XConnection() {
    if (m_display) XCloseDisplay(m_display);
}

std::vector<XWindowInfo> XConnection::shown_windows() {
    std::vector<XWindowInfo> shown;
    if (!m_display) return shown;
    for (const ::Window child : children_of(m_display, DefaultRootWindow(m_display))) {
        XWindowAttributes a;
        // The attributes are filled in only when the request succeeds, so map_state has to be
        // tested last. IsViewable also asks that every ancestor is mapped.
        if (child == m_own || !XGetWindowAttributes(m_display, child, &a) || a.map_state != IsViewable) continue;
        shown.push_back({child, a.x, a.y, a.width, a.height, a.override_redirect != 0});
    }
    return shown;
}

std::vector<XWindowInfo> XConnection::shown_children(unsigned long window) {
    std::vector<XWindowInfo> shown;
    if (!m_display) return shown;
    for (const ::Window child : children_of(m_display, window)) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_display, child, &a) || a.map_state != IsViewable) continue;
        int x = 0, y = 0;
        ::Window below = 0;
        // The attributes give a place relative to the parent, which here need not be the root, so
        // the child's own origin is translated to the root. The false below is fixed:
        // override_redirect is not read for children.
        XTranslateCoordinates(m_display, child, DefaultRootWindow(m_display), 0, 0, &x, &y, &below);
        shown.push_back({child, x, y, a.width, a.height, false});
    }
    return shown;
}

std::optional<std::pair<int, int>> XConnection::position(unsigned long window) {
    if (!m_display) return std::nullopt;
    int x = 0, y = 0;
    ::Window below = 0;
    // A window that has vanished makes this return zero, so the caller gets nullopt rather than a
    // false {0, 0}.
    if (!XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &below))
        return std::nullopt;
    return std::pair{x, y};
}

bool XConnection::move(unsigned long window, int x, int y) {
    if (!m_display) return false;
    XMoveWindow(m_display, window, x, y);
    // Waits until the server has handled the request. The true that follows means that it was
    // sent, not that the window moved.
    XSync(m_display, False);
    return true;
}

unsigned long XConnection::transient_for(unsigned long window) {
    ::Window owner = 0;
    return m_display && XGetTransientForHint(m_display, window, &owner) ? owner : 0;
}

bool XConnection::paint_desktop(Rgb colour) {
    if (!m_display) return false;
    XColor c{};
    // XColor has 16 bits a channel, and 257 spreads a byte over the full range: 0xFF becomes
    // 0xFFFF, 0x80 becomes 0x8080.
    c.red = static_cast<unsigned short>(((colour >> 16) & 0xFF) * 257);
    c.green = static_cast<unsigned short>(((colour >> 8) & 0xFF) * 257);
    c.blue = static_cast<unsigned short>((colour & 0xFF) * 257);
    c.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(m_display, DefaultColormap(m_display, DefaultScreen(m_display)), &c)) return false;
    const ::Window root = DefaultRootWindow(m_display);
    // Setting the background draws nothing by itself; the clear after it puts the new pixel on the
    // screen.
    XSetWindowBackground(m_display, root, c.pixel);
    XClearWindow(m_display, root);
    XSync(m_display, False);
    return true;
}

bool XConnection::ask_to_close(unsigned long window) {
    if (!m_display) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server hands the event to the client that created the window,
    // whatever events it selected. The result tells only that the event went out, not that the
    // window closed.
    const bool sent = XSendEvent(m_display, window, False, NoEventMask, &e) != 0;
    XSync(m_display, False);
    return sent;
}

bool XConnection::grab_keyboard(int& refused) {
    if (!m_display) return false;
    // The status is stored either way, so `refused` holds GrabSuccess after a grant; without a
    // connection it is left untouched.
    refused = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    return refused == GrabSuccess;
}

bool XConnection::grab_pointer(int& refused) {
    if (!m_display) return false;
    refused = XGrabPointer(m_display, DefaultRootWindow(m_display), False, ButtonPressMask, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime);
    return refused == GrabSuccess;
}

void XConnection::release_grabs() {
    if (!m_display) return;
    XUngrabKeyboard(m_display, CurrentTime);
    XUngrabPointer(m_display, CurrentTime);
    // The server has let go of both grabs by the time this returns, so another client can grab at
    // once.
    XSync(m_display, False);
}

bool XConnection::focus_elsewhere() {
    if (!m_display) return false;
    if (!m_own) {
        // A small window in a corner, mapped, that takes the focus.
        const ::Window root = DefaultRootWindow(m_display);
        XSetWindowAttributes a{};
        // Keeps a window manager from intercepting the map. The window must be viewable before it
        // is given the focus, or the server answers with BadMatch.
        a.override_redirect = True;
        m_own = XCreateWindow(m_display, root, 0, 0, 1, 1, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect, &a);
        XMapWindow(m_display, m_own);
        XSync(m_display, False);
    }
    return focus(m_own);
}

bool XConnection::raise_and_focus(unsigned long window) {
    if (!m_display) return false;
    // Needs no sync of its own, since focus() flushes both requests in order.
    XRaiseWindow(m_display, window);
    return focus(window);
}

unsigned long XConnection::focused() {
    if (!m_display) return 0;
    ::Window window = 0;
    int revert = 0;
    XGetInputFocus(m_display, &window, &revert);
    // PointerRoot is a focus mode and not a window id, so it counts as no window; None is 0
    // already.
    return window == PointerRoot ? 0 : window;
}

bool XConnection::window_manager_running() {
    if (!m_display) return false;
    // Only looks the atom up: if no client has ever interned it, no window manager can have set
    // the property.
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The call reports Success for a missing property too, so the type and the count decide.
    const bool found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

namespace {

void collect_named(Display* display, ::Window window, const std::string& name, std::vector<unsigned long>& found) {
    char* text = nullptr;
    if (XFetchName(display, window, &text) && text) {
        // Added before the descent, so a window comes ahead of its descendants.
        if (name == text) found.push_back(window);
        XFree(text);
    }
    for (const ::Window child : children_of(display, window)) collect_named(display, child, name, found);
}

}  // namespace

std::vector<unsigned long> XConnection::windows_named(const std::string& name) {
    std::vector<unsigned long> found;
    if (m_display) collect_named(m_display, DefaultRootWindow(m_display), name, found);
    return found;
}

bool XConnection::viewable(unsigned long window) {
    XWindowAttributes a;
    return m_display && XGetWindowAttributes(m_display, window, &a) && a.map_state == IsViewable;
}

bool XConnection::focus(unsigned long window) {
    if (!m_display) return false;
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    XSync(m_display, False);
    return true;
}

std::pair<int, int> XConnection::screen_size() const {
    if (!m_display) return {0, 0};
    // These sizes date from when the connection was opened, whereas screenshot() asks the server
    // for the root's present size.
    return {DisplayWidth(m_display, DefaultScreen(m_display)), DisplayHeight(m_display, DefaultScreen(m_display))};
}

std::optional<Image> XConnection::screenshot(std::string& error) {
    if (!m_display) {
        error = "no connection to the X server";
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(m_display);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(m_display, root, &attrs)) {
        error = "cannot read the root window";
        return std::nullopt;
    }
    // XDestroyImage is a macro, so it needs wrapping to serve as a deleter.
    const auto destroy = [](XImage* i) { XDestroyImage(i); };
    std::unique_ptr<XImage, decltype(destroy)> shot(
        XGetImage(m_display, root, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap), destroy);
    if (!shot) {
        error = "XGetImage failed";
        return std::nullopt;
    }
    Image image{attrs.width, attrs.height, std::vector<Rgb>(static_cast<size_t>(attrs.width) * attrs.height)};
    for (int y = 0; y < attrs.height; ++y)
        for (int x = 0; x < attrs.width; ++x) {
            const unsigned long p = XGetPixel(shot.get(), x, y);
            // Pixels are stored row by row: in a picture 640 wide, x 3 of row 2 is at index 1283.
            image.pixels[static_cast<size_t>(y) * attrs.width + x] =
                rgb(channel(p, shot->red_mask), channel(p, shot->green_mask), channel(p, shot->blue_mask));
        }
    return image;
}

}  // namespace e2e
