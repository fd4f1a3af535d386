// The "ComboBox" class: a drop-down list. Every combo behaves as
// CBS_DROPDOWNLIST, whatever its type bits say (the forms with a field to
// type in are not made). See combobox.h for its two windows.
//
// The field shows the chosen entry, and the window's text is that entry's
// text. A press on the field or the arrow drops the list (the parent hears
// CBN_DROPDOWN first) and captures the mouse; the pointer marks the entry it
// is over, and a release or a click on an entry chooses it and closes the
// list. A release elsewhere leaves the list down; a press outside it (on the
// control itself included) closes it without a change.
//
// Alt+Down, Alt+Up and F4 drop the list and close it again. Up, Down (and
// Left and Right, as in any list of one column), Home, End, Page Up and Page
// Down move the choice, dropped or not, and a character moves it to the next
// entry that starts with that character (regardless of case, from the top
// again after the last). Enter closes the dropped list keeping the marked
// entry; Escape closes it putting back the entry chosen when it dropped.
// While the list is down the combo asks the dialog manager for every key but
// Tab, so that Enter and Escape reach it rather than the dialog; while it is
// closed they are the dialog's (the default button, Cancel). The list also
// closes when the combo loses the focus, is disabled or hidden.
//
// The parent hears, through WM_COMMAND: CBN_SETFOCUS and CBN_KILLFOCUS;
// CBN_SELCHANGE whenever the user changes the choice (never for the
// program's own CB_SETCURSEL); and on closing, CBN_SELENDOK (an entry was
// chosen) or CBN_SELENDCANCEL, then CBN_CLOSEUP, then CBN_SELCHANGE when
// the closing changed the choice.
//
// The entries of a control held at most 32767 entries and 64 KB of text on
// the platform; past that an entry is refused with CB_ERRSPACE, and the
// parent hears CBN_ERRSPACE. With CBS_SORT, CB_ADDSTRING keeps the entries
// in order regardless of case; CB_INSERTSTRING always puts an entry where it
// is told.
#include "user/controls/combobox.h"

#include "user/controls/draw3d.h"
#include "user/message_kinds.h"

#include <algorithm>
#include <cstring>

namespace rt {

namespace {

constexpr size_t MAX_ITEMS = 0x7FFF;
constexpr size_t MAX_TEXT_BYTES = 0xFFFF;  // each entry's text with its terminating zero
constexpr int ARROW_WIDTH = SCROLL_BAR_WIDTH;
constexpr int TEXT_MARGIN = 2;  // between the highlight band and the text

enum class Close {
    pick,     // the marked entry is chosen
    dismiss,  // the choice stays as it is
    restore,  // the choice goes back to what it was when the list dropped
};

ComboState* state(HWND hwnd) {
    return control_state<ComboState>(hwnd);
}

int count_of(const ComboState& s) {
    return int(s.items.size());
}

bool valid(const ComboState& s, int i) {
    return i >= 0 && i < count_of(s);
}

std::string upper(std::string text) {
    if (!text.empty()) AnsiUpper(text.data());
    return text;
}

// The entry after `start` (from the first when `start` is no entry) whose
// text starts with `text`, or is it with `exact`, regardless of case;
// searched through to `start` itself, from the top again after the last.
int find_entry(const ComboState& s, int start, const std::string& text, bool exact) {
    const int n = count_of(s);
    if (n == 0) return CB_ERR;
    const std::string want = upper(text);
    const int first = valid(s, start) ? start + 1 : 0;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const std::string have = upper(s.items[size_t(i)].text);
        if (exact ? have == want : have.compare(0, want.size(), want) == 0) return i;
    }
    return CB_ERR;
}

const char* text_param(LPARAM lParam) {
    return static_cast<const char*>(User::get().far_pointer(lParam));
}

// The field shows the chosen entry, which is also the window's text.
void show_selection(HWND hwnd, const ComboState& s) {
    if (Window* w = User::get().windows().find(hwnd))
        w->text = valid(s, s.selection) ? s.items[size_t(s.selection)].text : "";
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Scrolls the dropped list so that entry `i` shows, and within its entries.
void keep_visible(HWND hwnd, ComboState& s, int i) {
    const ListLayout l = list_layout(hwnd, s);
    if (valid(s, i)) {
        if (i < s.top) s.top = i;
        if (i >= s.top + l.visible) s.top = i - l.visible + 1;
    }
    s.top = std::clamp(s.top, 0, l.max_top(count_of(s)));
}

void mark(ComboState& s, int i) {
    if (s.highlight == i) return;
    s.highlight = i;
    InvalidateRect(s.list, nullptr, FALSE);
}

void set_selection(HWND hwnd, ComboState& s, int i) {
    s.selection = valid(s, i) ? i : -1;
    show_selection(hwnd, s);
    if (s.list) {
        mark(s, s.selection);
        keep_visible(hwnd, s, s.selection);
        InvalidateRect(s.list, nullptr, FALSE);
    }
}

// The entries changed while the list is down: it takes its new size.
void lay_out_list(HWND hwnd, ComboState& s) {
    if (!s.list) return;
    keep_visible(hwnd, s, s.highlight);
    const ListLayout l = list_layout(hwnd, s);
    MoveWindow(s.list, l.window.left, l.window.top, l.window.width(), l.window.height(), TRUE);
    InvalidateRect(s.list, nullptr, FALSE);
}

// Brings the control to the height of its field; the height it had is the
// room the dropped list may take.
void fit_height(HWND hwnd) {
    ComboState* s = state(hwnd);
    const Window* w = User::get().windows().find(hwnd);
    if (!s || !w) return;
    const int field = field_height(hwnd, s->font);
    if (w->rect.height() == field) return;
    s->resizing = true;
    MoveWindow(hwnd, w->rect.left, w->rect.top, w->rect.width(), field, TRUE);
    if ((s = state(hwnd))) s->resizing = false;
}

// ---- The entries ----

LRESULT insert_entry(HWND hwnd, ComboState& s, int at, LPARAM lParam, bool keep_order) {
    const char* text = text_param(lParam);
    if (!text) return CB_ERR;
    const size_t n = std::strlen(text);
    if (s.items.size() >= MAX_ITEMS || s.text_bytes + n + 1 > MAX_TEXT_BYTES) {
        notify_parent(hwnd, WORD(CBN_ERRSPACE));
        return CB_ERRSPACE;
    }
    if (keep_order) {
        at = 0;
        while (at < count_of(s) && lstrcmpi(s.items[size_t(at)].text.c_str(), text) <= 0) ++at;
    } else if (at < 0) {
        at = count_of(s);
    } else if (at > count_of(s)) {
        return CB_ERR;
    }
    s.items.insert(s.items.begin() + at, ComboItem{std::string(text, n), 0});
    s.text_bytes += n + 1;
    // The indices past the new entry move on with their entries.
    for (int* i : {&s.selection, &s.highlight, &s.selection_at_open})
        if (*i >= at) ++*i;
    lay_out_list(hwnd, s);
    return at;
}

LRESULT delete_entry(HWND hwnd, ComboState& s, int at) {
    if (!valid(s, at)) return CB_ERR;
    s.text_bytes -= s.items[size_t(at)].text.size() + 1;
    s.items.erase(s.items.begin() + at);
    for (int* i : {&s.selection, &s.highlight, &s.selection_at_open}) {
        if (*i == at)
            *i = -1;
        else if (*i > at)
            --*i;
    }
    show_selection(hwnd, s);
    lay_out_list(hwnd, s);
    return count_of(s);
}

void reset_entries(HWND hwnd, ComboState& s) {
    s.items.clear();
    s.text_bytes = 0;
    s.selection = s.highlight = s.selection_at_open = -1;
    s.top = 0;
    show_selection(hwnd, s);
    lay_out_list(hwnd, s);
}

// ---- Dropping and closing ----

void open_list(HWND hwnd) {
    ComboState* s = state(hwnd);
    if (!s || s->list || !IsWindowEnabled(hwnd) || !IsWindowVisible(hwnd)) return;
    notify_parent(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd) || !(s = state(hwnd)) || s->list) return;
    s->selection_at_open = s->highlight = s->selection;
    s->top = 0;
    keep_visible(hwnd, *s, s->highlight);
    const HWND list = make_combo_list(hwnd, list_layout(hwnd, *s));
    if (!list || !(s = state(hwnd))) return;
    s->list = list;
    // The pointer marks an entry when it moves, not where it rests.
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(hwnd, &cursor);
    s->last_mouse = {cursor.x, cursor.y};
    ShowWindow(list, SW_SHOWNA);
    SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void close_list(HWND hwnd, Close how) {
    ComboState* s = state(hwnd);
    if (!s || !s->list) return;
    int chosen = s->selection;
    if (how == Close::pick && valid(*s, s->highlight)) chosen = s->highlight;
    if (how == Close::restore) chosen = s->selection_at_open;
    const HWND list = s->list;
    s->list = 0;
    s->highlight = -1;
    s->tracking = s->opening_press = s->arrow_pushed = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    DestroyWindow(list);
    if (!(s = state(hwnd))) return;
    const bool changed = chosen != s->selection;
    if (changed) set_selection(hwnd, *s, chosen);
    InvalidateRect(hwnd, nullptr, FALSE);
    notify_parent(hwnd, how == Close::pick ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(hwnd)) return;
    notify_parent(hwnd, CBN_CLOSEUP);
    if (changed && IsWindow(hwnd)) notify_parent(hwnd, CBN_SELCHANGE);
}

void toggle_list(HWND hwnd) {
    const ComboState* s = state(hwnd);
    if (!s) return;
    if (s->list)
        close_list(hwnd, Close::pick);
    else
        open_list(hwnd);
}

// ---- The user's choice ----

// The user moves the choice to entry `i`; the dropped list marks it.
void choose(HWND hwnd, ComboState& s, int i) {
    if (!valid(s, i)) return;
    if (s.list) {
        mark(s, i);
        keep_visible(hwnd, s, i);
        InvalidateRect(s.list, nullptr, FALSE);
    }
    if (i == s.selection) return;
    set_selection(hwnd, s, i);
    notify_parent(hwnd, CBN_SELCHANGE);
}

// Where the choice moves from: the marked entry while the list is down.
int current(const ComboState& s) {
    return s.list && valid(s, s.highlight) ? s.highlight : s.selection;
}

void move_key(HWND hwnd, ComboState& s, WPARAM vk) {
    const int n = count_of(s);
    if (n == 0) return;
    const int from = current(s);
    const int page = std::max(1, list_layout(hwnd, s).visible - 1);
    int to = from;
    switch (vk) {
        case VK_UP:
        case VK_LEFT:
            to = from - 1;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            to = from + 1;
            break;
        case VK_PRIOR:
            to = from - page;
            break;
        case VK_NEXT:
            to = from + page;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        default:
            return;
    }
    if (from < 0 && vk != VK_END) to = 0;  // with nothing chosen, any move starts at the top
    choose(hwnd, s, std::clamp(to, 0, n - 1));
}

void jump_to_character(HWND hwnd, ComboState& s, BYTE ch) {
    const char key[2] = {char(ch), 0};
    const int i = find_entry(s, current(s), key, false);
    if (i >= 0) choose(hwnd, s, i);
}

// ---- The mouse ----

Point at(LPARAM lParam) {
    const POINT p = mouse_point(lParam);
    return {p.x, p.y};
}

Rect arrow_box(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return {std::max(0, rc.right - ARROW_WIDTH), 0, rc.right, rc.bottom};
}

// A point of the combo's client area in the dropped list's.
Point in_list(HWND hwnd, const ComboState& s, Point p) {
    POINT pt{int16_t(p.x), int16_t(p.y)};
    ClientToScreen(hwnd, &pt);
    ScreenToClient(s.list, &pt);
    return {pt.x, pt.y};
}

void show_arrow(HWND hwnd, ComboState& s, bool pushed) {
    if (s.arrow_pushed == pushed) return;
    s.arrow_pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void scroll_list(HWND hwnd, ComboState& s, ScrollPart part) {
    const ListLayout l = list_layout(hwnd, s);
    int by = 0;
    switch (part) {
        case ScrollPart::LINE_UP:
            by = -1;
            break;
        case ScrollPart::LINE_DOWN:
            by = 1;
            break;
        case ScrollPart::PAGE_UP:
            by = -l.visible;
            break;
        case ScrollPart::PAGE_DOWN:
            by = l.visible;
            break;
        default:
            return;
    }
    const int top = std::clamp(s.top + by, 0, l.max_top(count_of(s)));
    if (top == s.top) return;
    s.top = top;
    InvalidateRect(s.list, nullptr, FALSE);
}

void button_down(HWND hwnd, Point p) {
    ComboState* s = state(hwnd);
    if (!s) return;
    if (!s->list) {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (!(s = state(hwnd)) || GetFocus() != hwnd) return;
        open_list(hwnd);
        if (!(s = state(hwnd)) || !s->list) return;
        s->tracking = s->opening_press = true;
        show_arrow(hwnd, *s, arrow_box(hwnd).contains(p));
        return;
    }
    if (GetCapture() != hwnd) SetCapture(hwnd);
    POINT screen{int16_t(p.x), int16_t(p.y)};
    ClientToScreen(hwnd, &screen);
    const ListLayout l = list_layout(hwnd, *s);
    RECT lr;
    GetWindowRect(s->list, &lr);
    if (PtInRect(&lr, screen)) {
        const ListHit hit = list_hit(l, *s, in_list(hwnd, *s, p));
        if (hit.scroll != ScrollPart::NONE) {
            scroll_list(hwnd, *s, hit.scroll);
            return;
        }
        if (hit.item >= 0) mark(*s, hit.item);
        s->tracking = true;
        return;
    }
    // On the control itself, or anywhere else: the list closes.
    close_list(hwnd, Close::dismiss);
}

void mouse_move(HWND hwnd, Point p) {
    ComboState* s = state(hwnd);
    if (!s || !s->list || p == s->last_mouse) return;
    s->last_mouse = p;
    show_arrow(hwnd, *s, s->tracking && s->opening_press && arrow_box(hwnd).contains(p));
    const ListHit hit = list_hit(list_layout(hwnd, *s), *s, in_list(hwnd, *s, p));
    if (hit.item >= 0) mark(*s, hit.item);
}

void button_up(HWND hwnd, Point p) {
    ComboState* s = state(hwnd);
    if (!s || !s->tracking) return;
    s->tracking = s->opening_press = false;
    show_arrow(hwnd, *s, false);
    if (!s->list) return;
    const ListHit hit = list_hit(list_layout(hwnd, *s), *s, in_list(hwnd, *s, p));
    if (hit.item < 0) return;  // the list stays down
    mark(*s, hit.item);
    close_list(hwnd, Close::pick);
}

// ---- The look ----

// The arrow button's glyph: a triangle pointing down over a short bar.
void arrow_glyph(HDC hdc, const RECT& face, COLORREF ink) {
    const int cx = (face.left + face.right) / 2, top = (face.top + face.bottom) / 2 - 3;
    for (int i = 0; i < 4; ++i)
        draw3d::fill(hdc, {int16_t(cx - 3 + i), int16_t(top + i), int16_t(cx + 4 - i), int16_t(top + i + 1)}, ink);
    draw3d::fill(hdc, {int16_t(cx - 3), int16_t(top + 5), int16_t(cx + 4), int16_t(top + 6)}, ink);
}

void paint(HWND hwnd) {
    ComboState* sp = state(hwnd);
    if (!sp) return;
    const bool focused = sp->focused, pushed = sp->arrow_pushed;
    const std::string text = valid(*sp, sp->selection) ? sp->items[size_t(sp->selection)].text : "";
    ControlPaint p(hwnd, sp->font);
    if (!p.dc()) return;
    const bool enabled = IsWindowEnabled(hwnd);
    const int w = p.width(), h = p.height();
    const Rect arrow = arrow_box(hwnd);
    const RECT button{int16_t(arrow.left), 0, int16_t(w), int16_t(h)};
    const RECT face = draw3d::push_button(p.dc(), button, false, pushed);
    arrow_glyph(p.dc(), face, COLORREF(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT)));
    // One black frame around the field and the button; the button's own
    // outline parts them.
    draw3d::frame(p.dc(), p.client(), COLORREF(GetSysColor(COLOR_WINDOWFRAME)));
    const RECT field{1, 1, int16_t(arrow.left), int16_t(h - 1)};
    draw3d::fill(p.dc(), field, COLORREF(GetSysColor(COLOR_WINDOW)));
    // With the focus, the chosen entry shows highlighted in a focus rectangle.
    RECT band = field;
    InflateRect(&band, -1, -1);
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (focused && enabled) {
        draw3d::fill(p.dc(), band, COLORREF(GetSysColor(COLOR_HIGHLIGHT)));
        ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetBkMode(p.dc(), TRANSPARENT);
    SetTextColor(p.dc(), ink);
    RECT area = band;
    area.left = int16_t(area.left + TEXT_MARGIN);
    DrawText(p.dc(), text.c_str(), int(text.size()), &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (focused && enabled) DrawFocusRect(p.dc(), &band);
}

LRESULT dialog_code(const ComboState& s, LPARAM lParam) {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (s.list) {
        // Every key but Tab, which still moves the focus on (and so closes the list).
        const MSG* m = static_cast<const MSG*>(User::get().far_pointer(lParam));
        if (!m || !is_key(m->message) || m->wParam != VK_TAB) code |= DLGC_WANTMESSAGE;
    }
    return code;
}

}  // namespace

void combo_list_gone(HWND combo, HWND list) {
    ComboState* s = state(combo);
    if (!s || s->list != list) return;
    s->list = 0;
    s->highlight = -1;
    s->tracking = s->opening_press = s->arrow_pushed = false;
    if (GetCapture() == combo) ReleaseCapture();
    InvalidateRect(combo, nullptr, FALSE);
}

LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ComboState* s = state(hwnd);
    if (!s) return 0;
    switch (msg) {
        case WM_CREATE:
            if (Window* w = User::get().windows().find(hwnd)) {
                s->dropped_height = w->rect.height();
                w->text.clear();  // nothing is chosen yet
            }
            return 0;
        case WM_SIZE:
            // A height given from outside is the room of field and list together.
            if (!s->resizing) {
                const Window* w = User::get().windows().find(hwnd);
                if (w && w->rect.height() != field_height(hwnd, s->font)) {
                    s->dropped_height = w->rect.height();
                    fit_height(hwnd);
                }
            }
            return 0;
        case WM_SETFONT: {
            const LRESULT r = control_default(hwnd, *s, msg, wParam, lParam);
            fit_height(hwnd);
            return r;
        }
        case WM_DESTROY:
            if (s->list) {
                const HWND list = s->list;
                s->list = 0;
                if (GetCapture() == hwnd) ReleaseCapture();
                DestroyWindow(list);
            }
            return 0;
        case WM_GETDLGCODE:
            return dialog_code(*s, lParam);
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_SETTEXT: {
            // The text of a drop-down list is one of its entries: that entry is chosen.
            const char* text = text_param(lParam);
            const int i = text ? find_entry(*s, -1, text, true) : CB_ERR;
            if (i < 0) return CB_ERR;
            set_selection(hwnd, *s, i);
            return TRUE;
        }
        case WM_SETFOCUS:
            s->focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            notify_parent(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            close_list(hwnd, Close::dismiss);
            if (!IsWindow(hwnd) || !(s = state(hwnd))) return 0;
            s->focused = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            notify_parent(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            if (!wParam) close_list(hwnd, Close::dismiss);
            if (!IsWindow(hwnd) || !(s = state(hwnd))) return 0;
            return control_default(hwnd, *s, msg, wParam, lParam);
        case WM_SHOWWINDOW:
            if (!wParam) close_list(hwnd, Close::dismiss);
            return 0;
        case WM_CANCELMODE:
            close_list(hwnd, Close::dismiss);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            button_down(hwnd, at(lParam));
            return 0;
        case WM_MOUSEMOVE:
            mouse_move(hwnd, at(lParam));
            return 0;
        case WM_LBUTTONUP:
            button_up(hwnd, at(lParam));
            return 0;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_F4:
                    if (!(lParam & (1L << 30))) toggle_list(hwnd);  // not again while the key is held
                    return 0;
                case VK_RETURN:
                    close_list(hwnd, Close::pick);
                    return 0;
                case VK_ESCAPE:
                    close_list(hwnd, Close::restore);
                    return 0;
                default:
                    move_key(hwnd, *s, wParam);
                    return 0;
            }
        case WM_SYSKEYDOWN:
            if ((wParam == VK_DOWN || wParam == VK_UP) && (lParam & (1L << 29))) {
                if (!(lParam & (1L << 30))) toggle_list(hwnd);
                return 0;
            }
            // Another system key (Alt+F4 closing the dialog, say) first closes the list.
            if (wParam != VK_MENU) close_list(hwnd, Close::dismiss);
            return IsWindow(hwnd) ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
        case WM_CHAR:
            if (BYTE(wParam) >= 0x20 && BYTE(wParam) != 0x7F) jump_to_character(hwnd, *s, BYTE(wParam));
            return 0;

        case CB_ADDSTRING:
            return insert_entry(hwnd, *s, -1, lParam, (GetWindowLong(hwnd, GWL_STYLE) & CBS_SORT) != 0);
        case CB_INSERTSTRING:
            return insert_entry(hwnd, *s, int16_t(wParam), lParam, false);
        case CB_DELETESTRING:
            return delete_entry(hwnd, *s, int16_t(wParam));
        case CB_RESETCONTENT:
            reset_entries(hwnd, *s);
            return CB_OKAY;
        case CB_GETCOUNT:
            return count_of(*s);
        case CB_GETCURSEL:
            return valid(*s, s->selection) ? s->selection : CB_ERR;
        case CB_SETCURSEL:
            // An index that is no entry (-1 among them) leaves nothing chosen.
            set_selection(hwnd, *s, int16_t(wParam));
            return valid(*s, int16_t(wParam)) ? int16_t(wParam) : CB_ERR;
        case CB_GETLBTEXT: {
            const int i = int16_t(wParam);
            char* buf = static_cast<char*>(User::get().far_pointer(lParam));
            if (!valid(*s, i) || !buf) return CB_ERR;
            const std::string& t = s->items[size_t(i)].text;
            std::memcpy(buf, t.c_str(), t.size() + 1);
            return LRESULT(t.size());
        }
        case CB_GETLBTEXTLEN:
            return valid(*s, int16_t(wParam)) ? LRESULT(s->items[size_t(int16_t(wParam))].text.size()) : CB_ERR;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT: {
            const char* text = text_param(lParam);
            return text ? find_entry(*s, int16_t(wParam), text, msg == CB_FINDSTRINGEXACT) : CB_ERR;
        }
        case CB_SELECTSTRING: {
            const char* text = text_param(lParam);
            const int i = text ? find_entry(*s, int16_t(wParam), text, false) : CB_ERR;
            if (i >= 0) set_selection(hwnd, *s, i);
            return i;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                open_list(hwnd);
            else
                close_list(hwnd, Close::dismiss);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return s->list ? TRUE : FALSE;
        case CB_GETITEMDATA:
            return valid(*s, int16_t(wParam)) ? LRESULT(s->items[size_t(int16_t(wParam))].data) : CB_ERR;
        case CB_SETITEMDATA:
            if (!valid(*s, int16_t(wParam))) return CB_ERR;
            s->items[size_t(int16_t(wParam))].data = DWORD(lParam);
            return CB_OKAY;
        default:
            return control_default(hwnd, *s, msg, wParam, lParam);
    }
}

}  // namespace rt
