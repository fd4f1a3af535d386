// The compositor puts the top-level windows' surfaces onto the screen.
//
// Drawing marks screen rectangles dirty; before the program waits, the
// compositor tells the display which windows are shown where (when that
// changed) and presents what is dirty, and nothing else, in the way the
// display asked for. Composed, the dirty rectangles are stacked back to
// front from the windows' surfaces (the desktop's colour where no window
// is) into the display's screen; a dirty rectangle covered entirely by one
// window is a single copy from that window's surface. As windows of the
// desktop's own, each window is handed the dirty parts of its own surface.
// When the display changes from one way to the other, everything is
// presented again.
//
// A window that covers the screen alone (a running saver) draws straight
// into the display's screen: its surface is then a view of the screen, so
// that each pixel it draws is written once on its way to the window system
// and composing it costs nothing. Before anything could change that (a new
// arrangement, a display that replaces its screen), each window gets its
// own surface back, with its pixels.
//
// Over everything the compositor can show an outline: a band just inside a
// screen rectangle whose pixels are inverted in a halftone (every other
// pixel), the way a window being moved is shown. It belongs to the screen
// and to no window: composing a part of the screen inverts the outline's
// pixels there afresh, so putting it away or moving it leaves no trace.
// While it is up, no window draws straight into the screen. Only a composed
// screen shows it; windows of the desktop's own have no screen to show it on.
#pragma once

#include <windows.h>

#include "display/display.h"
#include "gdi/canvas.h"

#include <optional>
#include <vector>

namespace rt {

class WindowManager;

class Compositor {
public:
    void mark(const Rect& screen_rect);
    // `active` is the active window, which a desktop keeps in front and
    // gives the keyboard.
    void compose_and_present(const WindowManager& windows, Display& display, HWND active);
    void set_desktop(Pixel colour) { m_desktop = colour; }
    // Gives a window that draws into the screen a surface of its own again.
    void unshare_screen(const WindowManager& windows, Display& display);
    // Shows the outline `width` pixels thick just inside `screen_rect`, in
    // place of any shown before; hide_outline() puts it away.
    void show_outline(const Rect& screen_rect, int width);
    void hide_outline();
    // The screen is composed here (not handed out window by window), so an
    // outline shows: true until a display has answered otherwise.
    bool composes_screen() const { return m_presentation.value_or(Presentation::composed) == Presentation::composed; }

private:
    static constexpr size_t MAX_RECTS = 16;
    // The shown top-level windows into m_next, front to back; true when one
    // of them covers the screen.
    bool collect(const WindowManager& windows, const Rect& screen);
    void compose(const WindowManager& windows, Display& display);
    void present_windows(Display& display);
    void share_screen(const WindowManager& windows, Display& display);
    void mark_outline();
    void draw_outline(Canvas& screen, const Rect& area) const;

    std::vector<Rect> m_dirty;
    Pixel m_desktop = 0;
    // The arrangement the display was told last, and the one being made.
    std::vector<TopWindow> m_arranged;
    std::vector<TopWindow> m_next;
    uint16_t m_active = 0;
    bool m_covered = false;
    std::optional<Presentation> m_presentation;  // empty until the first arrangement
    std::vector<Rect> m_parts;                   // scratch for present_windows()
    std::optional<Rect> m_outline;               // the outline's outer edge, while shown
    int m_outline_width = 0;
};

}  // namespace rt
