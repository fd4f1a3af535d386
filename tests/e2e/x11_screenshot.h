// A connection to an X display: screenshots of its root window taken with
// XGetImage (the pixels exactly as the server holds them; the pointer is
// not drawn in), the windows on it, and what a desktop does to them (its
// background, its close button, the focus going to another program).
#pragma once

#include "e2e/image.h"

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace e2e {

// A window shown on the root window, in X's terms.
struct XWindowInfo {
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool override_redirect = false;
};

class XConnection {
public:
    // Connects to display `name` (":3"); ok() tells whether it could.
    explicit XConnection(const std::string& name);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool ok() const { return m_display != nullptr; }
    // The size of the screen, {0, 0} without a connection.
    std::pair<int, int> screen_size() const;
    // The root window, or empty with the reason.
    std::optional<Image> screenshot(std::string& error);

    // The root window's children that are shown, bottom to top; this
    // connection's own windows left out.
    std::vector<XWindowInfo> shown_windows();
    // The children of `window` that are shown, bottom to top, with their
    // place on the screen; and the window `window` is transient for (0 for
    // none).
    std::vector<XWindowInfo> shown_children(unsigned long window);
    unsigned long transient_for(unsigned long window);
    // Where a window's corner lies on the screen, and a request to move it
    // there, as a user dragging it does (a window manager carries it out).
    std::optional<std::pair<int, int>> position(unsigned long window);
    bool move(unsigned long window, int x, int y);
    // Paints the root window in `colour`, as a desktop's background.
    bool paint_desktop(Rgb colour);
    // Asks a window to close, as a window manager's close button does
    // (WM_DELETE_WINDOW).
    bool ask_to_close(unsigned long window);
    // Gives the keyboard focus to a window of this connection's own, as
    // another program taking it; then back to `window`.
    bool focus_elsewhere();
    bool focus(unsigned long window);
    // Raises a window and gives it the focus, as a window manager does
    // when the user picks it.
    bool raise_and_focus(unsigned long window);
    // The window with the keyboard focus (0 for none).
    unsigned long focused();
    // Grabs the keyboard, or the pointer, for this connection as another
    // program would; whether the server granted it (the status on `refused`
    // when it did not). release_grabs() lets go of both.
    bool grab_keyboard(int& refused);
    bool grab_pointer(int& refused);
    void release_grabs();
    // Whether a window manager has announced itself on the screen.
    bool window_manager_running();
    // Every window of the screen, at any depth, whose WM_NAME is `name`,
    // bottom to top among siblings; and whether a window is shown.
    std::vector<unsigned long> windows_named(const std::string& name);
    bool viewable(unsigned long window);

private:
    _XDisplay* m_display = nullptr;
    unsigned long m_own = 0;  // the window of focus_elsewhere(), once made
};

}  // namespace e2e
