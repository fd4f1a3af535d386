// Windows and window classes as the window manager keeps them.
//
// A window's rectangle is kept in its parent's client coordinates (screen
// coordinates for a top-level window). Every top-level window owns a
// surface of its own size into which it and its children draw; the
// compositor stacks these surfaces by z-order onto the screen, so a window
// in front is never overdrawn by one behind it.
#pragma once

#include <windows.h>

#include "gdi/canvas.h"

#include <memory>
#include <string>
#include <vector>

namespace rt {

struct WindowClass {
    std::string name;  // as registered; matched without regard to case
    UINT style = 0;
    WNDPROC proc = nullptr;
    int class_extra = 0;
    int window_extra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    bool system = false;  // a class of the runtime's own ("#32770", controls)
};

// The state of the one item of a window's system menu that programs change.
struct SystemMenu {
    bool close_grayed = false;
};

struct Window {
    HWND hwnd = 0;
    const WindowClass* window_class = nullptr;
    WNDPROC proc = nullptr;
    std::string text;
    Rect rect;  // parent client coordinates; screen for top-level windows
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = 0;
    HWND owner = 0;
    WORD id = 0;
    HINSTANCE instance = 0;
    std::vector<HWND> children;  // in creation order, which is the tab order
    std::vector<BYTE> extra;     // the class's window extra bytes
    SystemMenu system_menu;
    bool has_system_menu_state = false;

    // Painting.
    Rect update;             // client coordinates; empty when valid
    bool erase_pending = false;
    bool destroying = false;

    // Top-level windows only: the pixels of the window and its children.
    std::unique_ptr<Canvas> surface;

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
};

}  // namespace rt
