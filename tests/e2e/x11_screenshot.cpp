// XGetImage of the root window, turned into 0x00RRGGBB by the image's
// channel masks so that any 24- or 32-bit server gives the same picture.
#include "e2e/x11_screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace e2e {
namespace {

// The channel of `pixel` under `mask`, as a byte.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long bits = mask >> shift;
    const unsigned long value = (pixel & mask) >> shift;
    return static_cast<uint8_t>(value * 255 / bits);
}

}  // namespace

XConnection::XConnection(const std::string& name) : m_display(XOpenDisplay(name.c_str())) {}

XConnection::~XConnection() {
    if (m_display) XCloseDisplay(m_display);
}

std::pair<int, int> XConnection::screen_size() const {
    if (!m_display) return {0, 0};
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
            image.pixels[static_cast<size_t>(y) * attrs.width + x] =
                rgb(channel(p, shot->red_mask), channel(p, shot->green_mask), channel(p, shot->blue_mask));
        }
    return image;
}

}  // namespace e2e
