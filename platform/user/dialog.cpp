// Dialog boxes and the services around their controls.
//
// The controls of a dialog are its child windows, found by their ids;
// setting and reading their texts and check marks goes through them.
#include "kernel/runtime.h"

using rt::Runtime;

namespace {
constexpr WORD DIALOG_RESOURCE = 5;
}

int WINAPI DialogBox(HINSTANCE instance, LPCSTR name, HWND, DLGPROC proc) {
    Runtime& rt = Runtime::get();
    if (!proc || instance != rt.module().instance()) return -1;
    const rt::Resource* tmpl = rt.module().find(DIALOG_RESOURCE, name);
    // This runtime makes no window from a dialog template yet: a dialog that
    // cannot be made reports -1, as the platform does.
    (void)tmpl;
    return -1;
}

void WINAPI EndDialog(HWND hwnd, int result) {
    // Only a window that DialogBox made ends a modal loop; no such window
    // exists while no template can be made, so there is nothing to end.
    (void)hwnd;
    (void)result;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    const rt::Window* w = Runtime::get().windows().find(dialog);
    if (!w) return 0;
    for (HWND c : w->children)
        if (const rt::Window* child = Runtime::get().windows().find(c); child && child->id == WORD(id)) return c;
    return 0;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    const rt::Window* w = Runtime::get().windows().find(hwnd);
    return w && w->is_child() ? int(w->id) : 0;
}

void WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND item = GetDlgItem(dialog, id)) SetWindowText(item, text);
}

int WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

void WINAPI CheckDlgButton(HWND dialog, int id, UINT check) { SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0); }

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0)); }

LRESULT WINAPI DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int WINAPI MessageBox(HWND, LPCSTR, LPCSTR, UINT) {
    // A message box is a dialog; where no dialog can be made, the box cannot
    // be shown and the platform's answer is 0.
    return 0;
}

void WINAPI MessageBeep(UINT) { ++Runtime::get().input().beeps; }
