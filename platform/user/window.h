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

// What a window class of the runtime's own (a standard control) keeps for
// each of its windows beyond the window's text and style: a check mark, a
// selection, a font. It lives and dies with the window.
struct ControlState {
    virtual ~ControlState() = default;
};

// The state of the one item of a window's system menu that programs change.
struct SystemMenu {
    bool close_grayed = false;
};

// What the dialog manager keeps for a window it made from a template.
struct DialogState {
    DLGPROC proc = nullptr;
    bool ended = false;
    int result = 0;
    WORD default_id = IDOK;   // DM_GETDEFID's answer
    HFONT font = 0;           // the template's font, deleted with the dialog
    HWND last_focus = 0;      // the control to give the focus back to
    HWND owner_disabled = 0;  // the owner this dialog disabled, enabled again at its end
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
    std::unique_ptr<ControlState> control;  // set by the standard controls' procedures

    // Painting.
    Rect update;  // client coordinates; empty when valid
    bool erase_pending = false;
    // A child's frame lies on its parent's client area, so whatever paints
    // there (the parent's erase first of all) may have covered it: the
    // frame is drawn again (WM_NCPAINT) with the child's next paint.
    bool frame_pending = false;
    bool destroying = false;

    // Top-level windows only: the pixels of the window and its children.
    std::unique_ptr<Canvas> surface;
    // Dialogs only.
    std::unique_ptr<DialogState> dialog;

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
};

}  // namespace rt
