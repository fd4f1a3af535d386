// Where things are on an X screen: the whole screen and the primary
// monitor, in root coordinates, as the server says now (a connection's own
// record of the screen's size does not follow a change).
#pragma once

struct _XDisplay;

namespace rt::x11 {

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box&) const = default;
};

Box screen_box(_XDisplay* display);
// The primary monitor (RandR), else the first, else the whole screen.
Box primary_monitor(_XDisplay* display);
// RandR's primary (else first) monitor's size in millimetres as the server
// reports it; 0 where it has none or says none.
struct Millimetres {
    int width = 0, height = 0;
};
Millimetres primary_monitor_mm(_XDisplay* display);
// Whether the server is the X server that a Wayland compositor runs for its
// X11 programs: it has the XWAYLAND extension (newer ones) or names its
// RandR outputs "XWAYLAND0", "XWAYLAND1", ... (every one).
bool inside_wayland(_XDisplay* display);

}  // namespace rt::x11
