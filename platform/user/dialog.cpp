// Dialog boxes: templates made into windows, the modal loop, the default
// dialog procedure, and the services around a dialog's controls.
//
// A modal dialog disables its owner and runs the modal loop (user/modal_loop.h)
// under MSGF_DIALOGBOX; a message the filters leave goes to the dialog's
// keyboard handling (IsDialogMessage), and only then is dispatched. Messages
// for other windows, such as the ticks of the window behind, are dispatched
// as usual, so that window goes on living while the dialog is up.
#include "user/dialog_manager.h"

#include "gdi/font_engine.h"
#include "user/message_kinds.h"
#include "user/modal_loop.h"

#include <cstring>

using rt::User;
using rt::Window;

namespace rt {

namespace {

constexpr WORD DIALOG_RESOURCE = 5;
constexpr const char* DIALOG_CLASS = "#32770";

// Gives null for a window that is gone or that has no dialog state yet. The state belongs to the
// window, so code that has sent messages in between must ask again instead of keeping the pointer:
// a handler may have destroyed the dialog.
DialogState* dialog_state(User& rt, HWND hwnd) {
    Window* w = rt.windows().find(hwnd);
    return w ? w->dialog.get() : nullptr;
}

LRESULT dialog_code(HWND hwnd) {
    return SendMessage(hwnd, WM_GETDLGCODE, 0, 0);
}

// What a control wants of a message the dialog manager is about to take.
LRESULT dialog_code_for(User& rt, HWND hwnd, MSG& msg) {
    // The control sees the message itself through lParam, so it can answer for this one key and
    // not only in general.
    FarPointer p(rt, &msg);
    return SendMessage(hwnd, WM_GETDLGCODE, msg.wParam, p.lparam());
}

bool is_push_button(HWND hwnd) {
    return dialog_code(hwnd) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

// The default push button follows the focus among push buttons; when the
// focus is elsewhere the dialog's own default button is the default again.
void update_default_button(User& rt, HWND dialog, HWND focus) {
    DialogState* d = dialog_state(rt, dialog);
    Window* w = rt.windows().find(dialog);
    if (!d || !w) return;
    // With no control of the default id, wanted is null and every push button below is made a
    // plain one.
    HWND wanted = focus && is_push_button(focus) ? focus : GetDlgItem(dialog, int16_t(d->default_id));
    // A copy, because the sends below run the controls' procedures, which may create or destroy
    // children and so change the list being walked.
    const std::vector<HWND> children = w->children;
    for (HWND c : children) {
        const LRESULT code = dialog_code(c);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
        const bool is_default = (code & DLGC_DEFPUSHBUTTON) != 0;
        // Only a button whose state is wrong gets the message, so calling this again with the same
        // focus restyles and redraws nothing.
        if (is_default != (c == wanted))
            SendMessage(c, BM_SETSTYLE, c == wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// Moves the focus to a control as the dialog manager does: an edit gets
// all its text selected, and the default button follows.
void focus_control(User& rt, HWND dialog, HWND control) {
    // The tab search gives null for a dialog without children; the focus then stays where it is.
    if (!control) return;
    SetFocus(control);
    // The low word is the start of the selection and the high word its end, here the largest
    // signed 16-bit value, so that the whole text is covered.
    if (dialog_code(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, MAKELONG(0, 0x7FFF));
    update_default_button(rt, dialog, control);
}

void press_button(HWND control) {
    // A button clicks on Space pressed and released, as by the keyboard.
    SendMessage(control, WM_KEYDOWN, VK_SPACE, 0x00390001);
    // The two top bits, set only in this message, say that the key was down before and is now
    // released.
    SendMessage(control, WM_KEYUP, VK_SPACE, LPARAM(0xC0390001u));
}

// Acts on the control whose mnemonic is `ch`: a button is focused and
// pressed, a label gives the focus to the next control that takes it.
bool activate_mnemonic(User& rt, HWND dialog, char ch) {
    Window* w = rt.windows().find(dialog);
    if (!w || !ch) return false;
    // AnsiUpper works on a string, hence the terminator. Only the typed character is raised, so
    // the comparison below relies on mnemonic_of giving upper case.
    char up[2] = {ch, 0};
    AnsiUpper(up);
    const std::vector<HWND> children = w->children;
    const HWND focus = GetFocus();
    // The search starts after the focused child and wraps round, so controls that share a mnemonic
    // take turns. With five children and the focus on index 2 the order is 3, 4, 0, 1, 2. If the
    // focus is on no direct child it starts at 0.
    size_t start = 0;
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == focus) start = i + 1;
    for (size_t k = 0; k < children.size(); ++k) {
        const HWND c = children[(start + k) % children.size()];
        const Window* cw = rt.windows().find(c);
        if (!cw || !cw->visible() || !cw->enabled() || mnemonic_of(cw->text) != up[0]) continue;
        const LRESULT code = dialog_code(c);
        // A group box answers with both codes. It cannot be pressed, so it is treated as a label.
        const bool group_box = (code & DLGC_STATIC) && (code & DLGC_BUTTON);
        if ((code & DLGC_BUTTON) && !group_box) {
            focus_control(rt, dialog, c);
            press_button(c);
        } else {
            // A label: the next control in the tab order after it.
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            focus_control(rt, dialog, next);
        }
        // The first match ends the search, and the key counts as used.
        return true;
    }
    return false;
}

// Sends the dialog what a click on the control would send. If no control has the id, the handle in
// lParam is 0 and the command still goes out, so Escape and closing reach the dialog procedure
// even without a Cancel button.
void send_command(HWND dialog, WORD id) {
    HWND control = GetDlgItem(dialog, int16_t(id));
    SendMessage(dialog, WM_COMMAND, id, MAKELONG(control.value, BN_CLICKED));
}

// The handling of what the dialog procedure left alone. While CreateWindowEx runs the state is not
// attached yet, so d can be null here, and each case that uses it checks first.
LRESULT dialog_default(User& rt, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* d = dialog_state(rt, hwnd);
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(HDC(wParam), &rc, (HBRUSH)(COLOR_BTNFACE + 1));
            // A nonzero answer says that the background has been erased.
            return 1;
        }
        // Closing does not destroy the dialog: it becomes an IDCANCEL command, and the dialog
        // procedure decides whether to call EndDialog. A disabled Cancel button blocks it with a
        // beep.
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (cancel && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            send_command(hwnd, IDCANCEL);
            return 0;
        }
        case WM_ACTIVATE:
            if (!d) break;
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = rt.activation().focus();
                // Remembered only if the focus is still inside the dialog; otherwise the control
                // noted earlier stands.
                if (rt.windows().is_descendant(hwnd, focus)) d->last_focus = focus;
                return 0;
            }
            [[fallthrough]];
        case WM_SETFOCUS: {
            if (!d) break;
            // The remembered control may have been destroyed or disabled in the meantime; then the
            // first tab stop takes its place.
            HWND target = d->last_focus && IsWindow(d->last_focus) && IsWindowEnabled(d->last_focus)
                              ? d->last_focus
                              : GetNextDlgTabItem(hwnd, 0, FALSE);
            // A control that already has the focus is left alone, since focus_control would select
            // all of an edit's text again.
            if (target && target != rt.activation().focus()) focus_control(rt, hwnd, target);
            return 0;
        }
        case WM_NEXTDLGCTL: {
            // lParam tells how to read wParam: if its low word is nonzero, wParam is the control's
            // handle; if it is zero, wParam is a direction, nonzero meaning backwards.
            HWND target = LOWORD(lParam) ? HWND(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
            focus_control(rt, hwnd, target);
            return 0;
        }
        case DM_GETDEFID:
            // The id is in the low word and the flag in the high word, so the Enter handling in
            // IsDialogMessage takes LOWORD of the answer.
            return d ? MAKELONG(d->default_id, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            if (!d) return FALSE;
            d->default_id = wParam;
            // Moves the default look at once, unless a push button has the focus and keeps it.
            update_default_button(rt, hwnd, rt.activation().focus());
            return TRUE;
        case WM_GETDLGCODE:
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The first control of the group that `control` is in, and the one after its last.
std::pair<size_t, size_t> group_of(const std::vector<HWND>& children, size_t index, User& rt) {
    // WS_GROUP marks the first control of a group, so the walk back stops on such a control and
    // the walk forward stops before the next one. With six children and the style on 0 and 3,
    // index 1 gives {0, 3} and index 4 gives {3, 6}. Without any mark the whole list is one group.
    size_t first = index;
    while (first > 0) {
        const Window* w = rt.windows().find(children[first]);
        if (w && (w->style & WS_GROUP)) break;
        --first;
    }
    size_t end = index + 1;
    while (end < children.size()) {
        const Window* w = rt.windows().find(children[end]);
        if (w && (w->style & WS_GROUP)) break;
        ++end;
    }
    return {first, end};
}

// WS_TABSTOP is not looked at here: Tab requires it in its own search, while the arrow keys also
// reach controls without it.
bool takes_focus(User& rt, HWND hwnd) {
    const Window* w = rt.windows().find(hwnd);
    return w && w->visible() && w->enabled();
}

}  // namespace

// Measures the average character width (x) and the height (y) of the font, on which dialog units
// are based. A null font leaves the one the new device context starts with, and metrics of zero
// fall back to 6 and 13.
Point dialog_base_units(HFONT font) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = font ? SelectObject(dc, font) : HGDIOBJ(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    // The caller's font is taken out before the context goes, so that it is selected nowhere when
    // it is deleted later.
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return {tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6, tm.tmHeight > 0 ? tm.tmHeight : 13};
}

void register_dialog_class(WindowManager& windows) {
    WindowClass cls;
    cls.name = DIALOG_CLASS;
    cls.style = CS_SAVEBITS | CS_DBLCLKS;
    cls.proc = DefDlgProc;
    cls.system = true;
    windows.register_class(std::move(cls));
}

// Builds the dialog and its controls but does not show it. Returns 0 if any window cannot be made.
// A font passed with own_font set is taken over in either case: on failure it is deleted here, on
// success the dialog state holds it until run_dialog deletes it.
HWND make_dialog(User& rt, HINSTANCE instance, DWORD style, const std::string& class_name, const std::string& caption,
                 Rect client, HWND owner, HFONT font, bool own_font, const std::vector<DialogControl>& controls,
                 DLGPROC proc) {
    const DWORD ex_style = (style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    // Created hidden, so that WM_INITDIALOG can fill the controls before run_dialog shows the
    // window.
    const DWORD window_style = style & ~DWORD(WS_VISIBLE);
    const Rect in = WindowManager::frame_insets(window_style, ex_style);
    // The template gives the client area, so the frame is added around it. With insets of 4 on the
    // left and 23 on top, a client corner at (100, 80) puts the window at (96, 57).
    const Rect outer{client.left - in.left, client.top - in.top, client.right + in.right, client.bottom + in.bottom};
    const char* cls = class_name.empty() ? DIALOG_CLASS : class_name.c_str();
    HWND dialog = CreateWindowEx(ex_style, cls, caption.c_str(), window_style, outer.left, outer.top, outer.width(),
                                 outer.height(), owner, 0, instance, nullptr);
    if (!dialog) {
        if (own_font) DeleteObject(font);
        return 0;
    }
    Window* w = rt.windows().find(dialog);
    w->dialog = std::make_unique<DialogState>();
    // A font the caller keeps is not recorded, because run_dialog deletes whatever is recorded
    // here.
    w->dialog->font = own_font ? font : HFONT(0);
    for (const DialogControl& c : controls) {
        HWND control =
            CreateWindowEx(0, c.class_name.c_str(), c.text.c_str(), c.style | WS_CHILD, c.rect.left, c.rect.top,
                           c.rect.width(), c.rect.height(), dialog, HMENU(c.id), instance, nullptr);
        // One missing control gives up the whole dialog.
        if (!control) {
            DestroyWindow(dialog);
            if (own_font) DeleteObject(font);
            return 0;
        }
        if (font) SendMessage(control, WM_SETFONT, WPARAM(font.value), FALSE);
    }
    // Set last, so that no message sent while the dialog is being built reaches the dialog
    // procedure. The window is looked up again because creating the controls has run other code.
    if (Window* again = rt.windows().find(dialog)) again->dialog->proc = proc;
    return dialog;
}

// Runs the dialog to its end, then destroys it and its font. Returns the result given to
// EndDialog, or -1 if the window was destroyed without leaving its state behind.
int run_dialog(User& rt, HWND dialog, HWND owner) {
    if (DialogState* d = dialog_state(rt, dialog)) {
        if (d->font) SendMessage(dialog, WM_SETFONT, WPARAM(d->font.value), FALSE);
    }
    // The owner takes no input while its dialog runs.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        // Recorded only if the owner was disabled here; an owner that was already disabled stays
        // so when the dialog ends.
        if (DialogState* d = dialog_state(rt, dialog)) d->owner_disabled = owner;
    }
    HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    DialogState* d = dialog_state(rt, dialog);
    // TRUE asks for the focus to go to the first tab stop; FALSE says that the procedure has
    // placed it. The procedure may also have ended or destroyed the dialog, so the state is
    // fetched again before it is used.
    if (d && d->proc && d->proc(dialog, WM_INITDIALOG, WPARAM(first.value), 0)) {
        if (dialog_state(rt, dialog) && !dialog_state(rt, dialog)->ended) focus_control(rt, dialog, first);
    }
    d = dialog_state(rt, dialog);
    // A dialog ended during WM_INITDIALOG is never shown.
    if (d && !d->ended && !IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    // Covers a procedure that answered FALSE without putting the focus in the dialog; keys would
    // otherwise go to another window.
    if (d && !d->ended && !rt.windows().is_descendant(dialog, GetFocus())) focus_control(rt, dialog, first);
    update_default_button(rt, dialog, GetFocus());

    HWND seen_focus = GetFocus();
    auto going_on = [&] {
        // Whatever moved the focus, the default button follows it.
        if (GetFocus() != seen_focus) {
            seen_focus = GetFocus();
            if (rt.windows().is_descendant(dialog, seen_focus)) update_default_button(rt, dialog, seen_focus);
        }
        // Read afresh on every turn, so that the loop stops both after EndDialog and when the
        // window has been destroyed.
        d = dialog_state(rt, dialog);
        return d && !d->ended;
    };
    run_modal_loop(rt, MSGF_DIALOGBOX, going_on, [&](MSG& msg) { return IsDialogMessage(dialog, &msg) != FALSE; });
    int result = -1;
    if ((d = dialog_state(rt, dialog))) {
        result = d->result;
        // The loop can also stop without EndDialog having been called; calling it here still
        // enables the owner before the window goes.
        if (!d->ended) EndDialog(dialog, result);
        // The handle is copied out first because the state goes with the window. The font is
        // deleted last, since the controls use it while they exist.
        const HFONT font = d->font;
        DestroyWindow(dialog);
        if (font) DeleteObject(font);
    }
    return result;
}

}  // namespace rt

// Returns -1 if the dialog cannot be made: no procedure, an instance other than this program's, a
// missing or unreadable template, or a window that fails.
int WINAPI DialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc) {
    User& rt = User::get();
    if (!proc || instance != rt.module().instance()) return -1;
    const rt::Resource* res = rt.module().find(rt::DIALOG_RESOURCE, name);
    if (!res) return -1;
    const auto tmpl = rt::parse_dialog_template(res->data);
    if (!tmpl) return -1;
    HFONT font = 0;
    bool own_font = false;
    if ((tmpl->style & DS_SETFONT) && tmpl->point_size) {
        font = CreateFont(rt::height_for_points(tmpl->point_size), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                          VARIABLE_PITCH | FF_SWISS, tmpl->face.c_str());
        // If no font could be made, the system font is measured instead and the controls are sent
        // no WM_SETFONT.
        own_font = bool(font);
    }
    const rt::Point base = rt::dialog_base_units(font ? font : HFONT(GetStockObject(SYSTEM_FONT)));
    // A horizontal unit is a quarter of the average character width, a vertical one an eighth of
    // the height. With a base of 6 by 13, 40 units across are 60 pixels, and 14 down are 182 / 8 =
    // 22, rounded towards zero.
    auto px = [&](int v, bool horizontal) { return horizontal ? v * base.x / 4 : v * base.y / 8; };
    // A dialog's position is in its owner's client area unless it asks for
    // the screen; without an owner in the program, in that of another
    // program's window that owns the program's windows, if there is one.
    rt::Point origin{0, 0};
    if (const Window* o = rt.windows().find(owner); o && !(tmpl->style & DS_ABSALIGN)) {
        const rt::Rect c = rt.windows().client_rect(*o);
        origin = {c.left, c.top};
    } else if (!o && !(tmpl->style & DS_ABSALIGN)) {
        if (const std::optional<rt::Point> foreign = rt.display().foreign_owner_origin()) origin = *foreign;
    }
    const int left = origin.x + px(tmpl->x, true), top = origin.y + px(tmpl->y, false);
    const rt::Rect client{left, top, left + px(tmpl->cx, true), top + px(tmpl->cy, false)};
    std::vector<rt::DialogControl> controls;
    for (const auto& item : tmpl->items) {
        rt::DialogControl c;
        // The right and bottom edges are converted as positions, not as sizes, so that controls
        // that touch in units also touch in pixels. With a base width of 6, x 5 and cx 5 give
        // edges 7 and 15, 8 pixels wide, though 5 units alone make 7.
        c.rect = {px(item.x, true), px(item.y, false), px(item.x + item.cx, true), px(item.y + item.cy, false)};
        c.id = item.id;
        c.style = item.style;
        c.class_name = item.class_name;
        c.text = item.text;
        controls.push_back(std::move(c));
    }
    HWND dialog = rt::make_dialog(rt, instance, tmpl->style, tmpl->class_name, tmpl->caption, client, owner, font,
                                  own_font, controls, proc);
    if (!dialog) return -1;
    return rt::run_dialog(rt, dialog, owner);
}

// Only marks the dialog as ended and hides it. The window lives until run_dialog sees the mark,
// leaves its loop and destroys it, so a dialog procedure can go on using its controls after this
// call. A second call just replaces the result.
void WINAPI EndDialog(HWND hwnd, int result) {
    User& rt = User::get();
    rt::DialogState* d = rt::dialog_state(rt, hwnd);
    if (!d) return;
    d->result = result;
    if (d->ended) return;
    // Set before the calls below, whose messages can lead back into EndDialog.
    d->ended = true;
    // The owner is enabled again before the dialog goes, so that the
    // activation can return to it.
    if (d->owner_disabled) {
        const HWND owner = d->owner_disabled;
        d->owner_disabled = 0;
        EnableWindow(owner, TRUE);
    }
    ShowWindow(hwnd, SW_HIDE);
}

// The window procedure of the dialog class: the dialog procedure sees each message first, and what
// it does not handle goes to dialog_default. Until make_dialog has set the procedure, everything
// goes straight to the default.
LRESULT WINAPI DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    User& rt = User::get();
    rt::DialogState* d = rt::dialog_state(rt, hwnd);
    if (d && d->proc) {
        // A dialog procedure's TRUE means it handled the message in full;
        // the message's answer is then the dialog's message result, which
        // is 0 here (nothing sets it), so that a dialog that takes
        // WM_NCACTIVATE(FALSE) keeps the activation. Only WM_CTLCOLOR's
        // answer is the procedure's own value, the brush.
        if (const BOOL handled = d->proc(hwnd, msg, wParam, lParam)) return msg == WM_CTLCOLOR ? handled : 0;
        // The procedure may have destroyed the dialog although it answered FALSE.
        if (!rt.windows().find(hwnd)) return 0;
    }
    return rt::dialog_default(rt, hwnd, msg, wParam, lParam);
}

// TRUE means that the message has been used up and must not be dispatched; FALSE leaves it to the
// caller.
BOOL WINAPI IsDialogMessage(HWND dialog, LPMSG msg) {
    User& rt = User::get();
    if (!msg || !rt.windows().find(dialog)) return FALSE;
    if (msg->hwnd != dialog && !rt.windows().is_descendant(dialog, msg->hwnd)) return FALSE;
    // A message for the dialog window itself has no control to claim it, so every key is open to
    // the dialog.
    const LRESULT code = msg->hwnd == dialog ? 0 : rt::dialog_code_for(rt, msg->hwnd, *msg);
    switch (msg->message) {
        case WM_KEYDOWN:
            switch (msg->wParam) {
                case VK_TAB:
                    if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return FALSE;
                    // GetKeyState is negative while the key is held, so Shift+Tab goes backwards.
                    rt::focus_control(rt, dialog, GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
                    return TRUE;
                case VK_LEFT:
                case VK_UP:
                case VK_RIGHT:
                case VK_DOWN:
                    if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) return FALSE;
                    rt::focus_control(
                        rt, dialog,
                        GetNextDlgGroupItem(dialog, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP));
                    return TRUE;
                case VK_RETURN: {
                    if (code & DLGC_WANTALLKEYS) return FALSE;
                    WORD id = 0;
                    HWND focus = GetFocus();
                    // Enter presses the push button that has the focus, and the dialog's default
                    // button if the focus is elsewhere.
                    if (focus && rt::is_push_button(focus))
                        id = WORD(GetDlgCtrlID(focus));
                    else
                        id = LOWORD(SendMessage(dialog, DM_GETDEFID, 0, 0));
                    HWND button = GetDlgItem(dialog, int16_t(id));
                    // The key is used up even though nothing is pressed.
                    if (button && !IsWindowEnabled(button)) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    rt::send_command(dialog, id);
                    return TRUE;
                }
                case VK_ESCAPE: {
                    if (code & DLGC_WANTALLKEYS) return FALSE;
                    HWND cancel = GetDlgItem(dialog, IDCANCEL);
                    if (cancel && !IsWindowEnabled(cancel)) {
                        MessageBeep(0);
                        return TRUE;
                    }
                    rt::send_command(dialog, IDCANCEL);
                    return TRUE;
                }
                default:
                    return FALSE;
            }
        case WM_CHAR:
            // A letter alone is a mnemonic where the focus takes no characters.
            if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return FALSE;
            // The characters of Enter, Tab and Escape lie below 0x20; they are no mnemonics and
            // are dispatched without a beep.
            if (msg->wParam < 0x20) return FALSE;
            if (rt::activate_mnemonic(rt, dialog, char(msg->wParam))) return TRUE;
            // A space on a button is an ordinary press, so it makes no beep. Characters for a
            // button are still dispatched to it; for other controls an unmatched one ends here.
            if (!(code & DLGC_BUTTON) || msg->wParam != ' ') MessageBeep(0);
            return code & DLGC_BUTTON ? FALSE : TRUE;
        case WM_SYSCHAR:
            // With Alt the control's code is not asked, so a mnemonic works even while the focus
            // is in an edit that wants characters.
            if (rt::activate_mnemonic(rt, dialog, char(msg->wParam))) return TRUE;
            return FALSE;
        default:
            return FALSE;
    }
}

HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    User& rt = User::get();
    const Window* w = rt.windows().find(dialog);
    if (!w || w->children.empty()) return 0;
    const std::vector<HWND>& kids = w->children;
    const size_t n = kids.size();
    // For a control that is null or not a direct child, the start is chosen so that the first step
    // lands on the first child going forwards and on the last going backwards.
    size_t at = previous ? 0 : n - 1;
    for (size_t i = 0; i < n; ++i)
        if (kids[i] == control) at = i;
    // k runs up to n, so the control itself is tried last, and a lone tab stop gives itself. If
    // nothing fits, the control comes back unchanged, null included.
    for (size_t k = 1; k <= n; ++k) {
        // Adding n first keeps the unsigned difference from going below zero. With five children,
        // going back from 1 visits 0, 4, 3, 2, 1.
        const size_t i = previous ? (at + n - k) % n : (at + k) % n;
        const Window* c = rt.windows().find(kids[i]);
        if (c && (c->style & WS_TABSTOP) && rt::takes_focus(rt, kids[i])) return kids[i];
    }
    return control;
}

HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    User& rt = User::get();
    const Window* w = rt.windows().find(dialog);
    if (!w) return 0;
    const std::vector<HWND>& kids = w->children;
    size_t at = kids.size();
    for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == control) at = i;
    // A control that is no direct child has no group here and is returned as it came.
    if (at == kids.size()) return control;
    const auto [first, end] = rt::group_of(kids, at, rt);
    const size_t n = end - first;
    for (size_t k = 1; k <= n; ++k) {
        // Wraps within the group, not the dialog: in a group of indexes 3 to 5, going forwards
        // from 5 gives 3 + (2 + 1) % 3 = 3.
        const size_t i = first + (previous ? (at - first + n - k) % n : (at - first + k) % n);
        // Labels and group boxes answer DLGC_STATIC and are passed over.
        if (rt::takes_focus(rt, kids[i]) && !(rt::dialog_code(kids[i]) & DLGC_STATIC)) return kids[i];
    }
    return control;
}

// Searches direct children only, and the first in the list wins if an id occurs twice. Ids are
// compared as 16 bits, so -1 finds a control whose id is 0xFFFF.
HWND WINAPI GetDlgItem(HWND dialog, int id) {
    const Window* w = User::get().windows().find(dialog);
    if (!w) return 0;
    for (HWND c : w->children)
        if (const Window* child = User::get().windows().find(c); child && child->id == WORD(id)) return c;
    return 0;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    const Window* w = User::get().windows().find(hwnd);
    // A window that is not a child gives 0, the same answer as for a handle that is not found.
    return w && w->is_child() ? int(w->id) : 0;
}

void WINAPI SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND item = GetDlgItem(dialog, id)) SetWindowText(item, text);
}

int WINAPI GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // Leaves the caller an empty string instead of whatever the buffer held.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

LRESULT WINAPI SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

void WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

// A missing control reads as 0, the same as an unchecked button.
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    return UINT(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

// Makes no sound: it only counts the beep in the input state, and the kind asked for is ignored.
void WINAPI MessageBeep(UINT) {
    ++User::get().input().beeps;
}
