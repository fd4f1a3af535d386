// The dialog manager's own services, shared by DialogBox and MessageBox:
// making a dialog window with its controls, and running it modally.
#pragma once

#include "user/user.h"
#include "user/dialog_template.h"

namespace rt {

// A control to make, in pixels relative to the dialog's client area.
struct DialogControl {
    Rect rect;
    WORD id = 0;
    DWORD style = 0;
    std::string class_name;
    std::string text;
};

// Makes a dialog window (class "#32770" unless the template names one) of
// the given client rectangle in screen coordinates, with its controls and
// font, owned by `owner`; the dialog procedure is attached once the
// windows exist. Returns 0 when any window cannot be made.
HWND make_dialog(User& rt, HINSTANCE instance, DWORD style, const std::string& class_name, const std::string& caption,
                 Rect client, HWND owner, HFONT font, bool own_font, const std::vector<DialogControl>& controls,
                 DLGPROC proc);
// Sends WM_INITDIALOG, shows the dialog, disables its owner and runs the
// modal loop until EndDialog; destroys the dialog and returns its result.
int run_dialog(User& rt, HWND dialog, HWND owner);

// The dialog's base units: the average character width and the height of
// its font, by which dialog units become pixels (x * cx / 4, y * cy / 8).
Point dialog_base_units(HFONT font);

// Registers the dialog class "#32770".
void register_dialog_class(WindowManager& windows);

}  // namespace rt
