// The screen and its primary monitor (see screen.h).
#include "x11/screen.h"

#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string_view>

namespace rt::x11 {

Box screen_box(Display* display) {
    const Window root = DefaultRootWindow(display);
    Window r = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, root, &r, &x, &y, &w, &h, &border, &depth)) {
        const int s = DefaultScreen(display);
        return Box{0, 0, DisplayWidth(display, s), DisplayHeight(display, s)};
    }
    return Box{0, 0, static_cast<int>(w), static_cast<int>(h)};
}

Box primary_monitor(Display* display) {
    int event_base = 0, error_base = 0;
    if (XRRQueryExtension(display, &event_base, &error_base)) {
        ErrorTrap trap(display);
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        if (monitors && count > 0) {
            int chosen = 0;
            for (int i = 0; i < count; ++i)
                if (monitors[i].primary) chosen = i;
            const XRRMonitorInfo& m = monitors[chosen];
            const Box box{m.x, m.y, m.width, m.height};
            XRRFreeMonitors(monitors);
            if (box.width > 0 && box.height > 0) return box;
        } else if (monitors) {
            XRRFreeMonitors(monitors);
        }
    }
    return screen_box(display);
}

bool inside_wayland(Display* display) {
    int opcode = 0, event_base = 0, error_base = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event_base, &error_base)) return true;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
    ErrorTrap trap(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output) continue;
        found = std::string_view(output->name, output->nameLen).starts_with("XWAYLAND");
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace rt::x11
