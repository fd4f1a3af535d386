// The screen and its primary monitor (see screen.h).
#include "x11/screen.h"

#include "x11/error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <optional>
#include <string_view>

namespace rt::x11 {

Box screen_box(Display* display) {
    const Window root = DefaultRootWindow(display);
    Window r = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    // XGetGeometry returns 0 on failure; the size Xlib holds for this connection then stands in,
    // which may be out of date after a resize.
    if (!XGetGeometry(display, root, &r, &x, &y, &w, &h, &border, &depth)) {
        const int s = DefaultScreen(display);
        return Box{0, 0, DisplayWidth(display, s), DisplayHeight(display, s)};
    }
    return Box{0, 0, static_cast<int>(w), static_cast<int>(h)};
}

namespace {

// The primary monitor (else the first) of RandR: its place and its size in
// millimetres; none where RandR has no monitor of a size.
struct Monitor {
    Box box;
    Millimetres mm;
};
std::optional<Monitor> randr_primary(Display* display) {
    int event_base = 0, error_base = 0;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return std::nullopt;
    ErrorTrap trap(display);
    int count = 0;
    // True asks for active monitors only. The array belongs to the caller and must go back through
    // XRRFreeMonitors.
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    std::optional<Monitor> found;
    if (monitors && count > 0) {
        // Index 0 stands when no monitor is flagged primary; were several flagged, the last would
        // win.
        int chosen = 0;
        for (int i = 0; i < count; ++i)
            if (monitors[i].primary) chosen = i;
        const XRRMonitorInfo& m = monitors[chosen];
        // The values are copied, so the result outlives the array freed below. A zero width or
        // height leaves it empty, and primary_monitor then falls back to the whole screen.
        if (m.width > 0 && m.height > 0) found = Monitor{{m.x, m.y, m.width, m.height}, {m.mwidth, m.mheight}};
    }
    if (monitors) XRRFreeMonitors(monitors);
    return found;
}

}  // namespace

Box primary_monitor(Display* display) {
    if (const std::optional<Monitor> m = randr_primary(display)) return m->box;
    return screen_box(display);
}

// Unlike primary_monitor there is no fallback to the screen: without a monitor both sides are 0,
// so check before dividing by them.
Millimetres primary_monitor_mm(Display* display) {
    if (const std::optional<Monitor> m = randr_primary(display)) return m->mm;
    return {};
}

bool inside_wayland(Display* display) {
    int opcode = 0, event_base = 0, error_base = 0;
    if (XQueryExtension(display, "XWAYLAND", &opcode, &event_base, &error_base)) return true;
    if (!XRRQueryExtension(display, &event_base, &error_base)) return false;
    ErrorTrap trap(display);
    // The Current variant returns the configuration the server already holds, without making it
    // probe the outputs again.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources) return false;
    bool found = false;
    for (int i = 0; i < resources->noutput && !found; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output) continue;
        // A prefix test, so "XWAYLAND0" and "XWAYLAND12" both match. The view points into output,
        // so it must be used before the free.
        found = std::string_view(output->name, output->nameLen).starts_with("XWAYLAND");
        XRRFreeOutputInfo(output);
    }
    XRRFreeScreenResources(resources);
    return found;
}

}  // namespace rt::x11
