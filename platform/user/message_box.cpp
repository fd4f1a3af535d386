// Message boxes: a dialog laid out from its text, icon and buttons,
// centred on the screen, run by the same modal loop as any dialog (so the
// message-filter hooks see its messages too).
#include "user/dialog_manager.h"

#include <algorithm>
#include <array>

using rt::User;

namespace {

constexpr int MARGIN = 12;
constexpr int ICON_SIZE = 32;
// The text and the icon need ids that differ from the button ids, because MessageBoxProc tells
// them apart by id.
constexpr WORD TEXT_ID = 0xFFFF;
constexpr WORD ICON_ID = 20;

// Ids are filled from the left and unused places are zero; count says how many to read.
struct ButtonSet {
    std::array<WORD, 3> ids;
    int count;
};

// The low four bits of the style choose the set. MB_OK and values not listed here give a lone OK.
ButtonSet buttons_for(UINT style) {
    switch (style & 0x0F) {
        case MB_OKCANCEL:
            return {{IDOK, IDCANCEL, 0}, 2};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, IDRETRY, IDIGNORE}, 3};
        case MB_YESNOCANCEL:
            return {{IDYES, IDNO, IDCANCEL}, 3};
        case MB_YESNO:
            return {{IDYES, IDNO, 0}, 2};
        case MB_RETRYCANCEL:
            return {{IDRETRY, IDCANCEL, 0}, 2};
        default:
            return {{IDOK, 0, 0}, 1};
    }
}

const char* button_text(WORD id) {
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDABORT:
            return "&Abort";
        case IDRETRY:
            return "&Retry";
        case IDIGNORE:
            return "&Ignore";
        case IDYES:
            return "&Yes";
        case IDNO:
            return "&No";
        default:
            return "";
    }
}

// Null means a box without an icon, and MessageBox then reserves no column for it.
LPCSTR icon_for(UINT style) {
    switch (style & 0xF0) {
        case MB_ICONHAND:
            return IDI_HAND;
        case MB_ICONQUESTION:
            return IDI_QUESTION;
        case MB_ICONEXCLAMATION:
            return IDI_EXCLAMATION;
        case MB_ICONASTERISK:
            return IDI_ASTERISK;
        default:
            return nullptr;
    }
}

BOOL CALLBACK MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            // The default button has the focus.
            SetFocus(GetDlgItem(hwnd, LOWORD(SendMessage(hwnd, DM_GETDEFID, 0, 0))));
            // FALSE tells the dialog manager that the focus is already set; TRUE would let it move
            // the focus to a control of its own choice.
            return FALSE;
        case WM_COMMAND: {
            WORD id = wParam;
            // Escape in an MB_OK box therefore answers IDOK, while in an MB_YESNO or
            // MB_ABORTRETRYIGNORE box it is swallowed and the box stays up.
            if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
                // Escape or Close on a box without Cancel: only a lone OK answers it.
                if (!GetDlgItem(hwnd, IDOK) || GetDlgItem(hwnd, IDNO)) return TRUE;
                id = IDOK;
            }
            // The text and the icon are dialog items too, so GetDlgItem alone would let their ids
            // end the box. What passes is the id of a button in the box.
            if (id == TEXT_ID || id == ICON_ID || !GetDlgItem(hwnd, id)) return TRUE;
            EndDialog(hwnd, id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// Measures the text, computes the layout in pixels, creates the dialog and runs it. The answer is
// the id that MessageBoxProc gives to EndDialog, or 0 if the box could not be created.
int WINAPI MessageBox(HWND parent, LPCSTR text, LPCSTR title, UINT style) {
    User& rt = User::get();
    HWND owner = 0;
    // A child window is replaced by its top-level window as owner; an unknown parent leaves the
    // box without one.
    if (const rt::Window* p = rt.windows().find(parent)) owner = rt.windows().top_level(*p)->hwnd;
    HFONT font = HFONT(GetStockObject(SYSTEM_FONT));
    const rt::Point base = rt::dialog_base_units(font);

    // The text, wrapped to at most about five eighths of the screen.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, font);
    // On a 640 pixel screen this is 400 - 24 - 32 = 344. The icon's width is taken off even when
    // there is no icon, and 120 is the floor for narrow screens.
    const int max_text = std::max(120, rt.display().width() * 5 / 8 - 2 * MARGIN - ICON_SIZE);
    RECT measured{0, 0, int16_t(max_text), 0};
    // DT_CALCRECT only measures and writes the size back. DT_NOPREFIX matches SS_NOPREFIX on the
    // control below, so an ampersand is measured as it is drawn.
    DrawText(dc, text ? text : "", -1, &measured, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Even an empty text gets a width of eight base units and the height of one line.
    const int text_w = std::max<int>(measured.right, base.x * 8), text_h = std::max<int>(measured.bottom, base.y);

    const LPCSTR icon_name = icon_for(style);
    HICON icon = icon_name ? LoadIcon(0, icon_name) : HICON(0);
    const ButtonSet set = buttons_for(style);
    // Sizes follow the font, in dialog units: with a base of 8 by 16 a button is 80 by 28 pixels
    // and the gap is 16.
    const int button_w = base.x * 40 / 4, button_h = base.y * 14 / 8, gap = base.x * 2;
    const int buttons_w = set.count * button_w + (set.count - 1) * gap;
    const int icon_w = icon ? ICON_SIZE + MARGIN : 0;
    const int body_h = std::max(text_h, icon ? ICON_SIZE : 0);
    // The wider of body and button row decides. With that base, an icon, a 200 by 16 text and one
    // OK, the client area is max(44 + 200, 80) + 24 = 268 wide and 12 + 32 + 12 + 28 + 12 = 96
    // high.
    const int client_w = std::max(icon_w + text_w, buttons_w) + 2 * MARGIN;
    const int client_h = MARGIN + body_h + MARGIN + button_h + MARGIN;

    std::vector<rt::DialogControl> controls;
    if (icon)
        controls.push_back(
            {{MARGIN, MARGIN, MARGIN + ICON_SIZE, MARGIN + ICON_SIZE}, ICON_ID, WS_VISIBLE | SS_ICON, "Static", ""});
    // Centres a short text beside the icon: 12 + (32 - 16) / 2 = 20 in the same example.
    const int text_top = MARGIN + (body_h - text_h) / 2;
    controls.push_back({{MARGIN + icon_w, text_top, MARGIN + icon_w + text_w, text_top + text_h},
                        TEXT_ID,
                        WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX,
                        "Static",
                        text ? text : ""});
    // The third hex digit counts from zero and is clamped to the last button: MB_DEFBUTTON3 on a
    // Yes/No box gives index 1, which is No.
    const int default_index = std::min<int>((style & 0x0F00) >> 8, set.count - 1);
    int x = (client_w - buttons_w) / 2;
    const int y = client_h - MARGIN - button_h;
    for (int i = 0; i < set.count; ++i) {
        const DWORD kind = i == default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        controls.push_back({{x, y, x + button_w, y + button_h},
                            set.ids[size_t(i)],
                            DWORD(WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | kind),
                            "Button",
                            button_text(set.ids[size_t(i)])});
        x += button_w + gap;
    }

    // Centred on the screen, frame and caption included.
    const DWORD box_style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const rt::Rect in = rt::WindowManager::frame_insets(box_style, WS_EX_DLGMODALFRAME);
    const int outer_w = client_w + in.left + in.right, outer_h = client_h + in.top + in.bottom;
    // The dialog is placed by its client area, so the outer box is centred first and the frame's
    // inset is added afterwards.
    const int left = (rt.display().width() - outer_w) / 2 + in.left;
    const int top = (rt.display().height() - outer_h) / 2 + in.top;
    HWND box = rt::make_dialog(rt, rt.module().instance(), box_style, "", title ? title : "Error",
                               {left, top, left + client_w, top + client_h}, owner, 0, false, controls, MessageBoxProc);
    if (!box) return 0;
    if (icon) SendDlgItemMessage(box, ICON_ID, STM_SETICON, WPARAM(icon.value), 0);
    if (rt::Window* w = rt.windows().find(box)) {
        w->dialog->default_id = set.ids[size_t(default_index)];
        // The controls must use the font the text was measured with, or the wrapping would no
        // longer fit the layout.
        for (HWND c : w->children) SendMessage(c, WM_SETFONT, WPARAM(font.value), FALSE);
    }
    return rt::run_dialog(rt, box, owner);
}
