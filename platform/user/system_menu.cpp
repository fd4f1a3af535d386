// The system menu. It opens as a popup window of class "#32768" under the
// window's system-menu box, owned by the window and never active, and a
// modal loop runs it while it is up: each message goes to the message
// filters first (MSGF_MENU); keys and the mouse work the menu; everything
// else is dispatched as usual, so the windows behind keep running.
//
// Its items are Move, Close, a separator and Switch To... . An item's text
// holds its key after a tab, drawn against the right edge, as in every menu.
// Up and Down move the selection (a greyed item can be selected but not
// chosen, a separator not even selected), Enter or an item's letter chooses, Escape, Alt or a click
// outside closes it. A press on the box opens it; releasing the button on
// an item chooses that item, and a second press on the box soon after the
// first is a double click, which closes the window.
#include "user/system_menu.h"

#include "user/frame.h"
#include "user/message_kinds.h"
#include "user/modal_loop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace rt {

namespace {

constexpr int MARGIN_LEFT = 12;  // room for a check mark, as every menu has
constexpr int MARGIN_RIGHT = 12;
constexpr int ACCELERATOR_GAP = 24;
constexpr int ITEM_PADDING = 4;
constexpr int SEPARATOR_HEIGHT = 8;  // a line across the menu in the middle

struct MenuItem {
    std::string text;  // "&Label" or "&Label\tKey"; empty for a separator
    WORD command = 0;
    bool enabled = true;
    Rect rect;  // client coordinates

    bool separator() const { return text.empty(); }
    std::string label() const { return text.substr(0, text.find('\t')); }
    std::string accelerator() const {
        const size_t tab = text.find('\t');
        return tab == std::string::npos ? "" : text.substr(tab + 1);
    }
};

// What the menu shows; the loop owns it, the popup window points to it.
struct MenuState {
    std::vector<MenuItem> items;
    int selected = -1;
};

MenuState* state_of(const User& rt, HWND menu) {
    const Window* w = const_cast<User&>(rt).windows().find(menu);
    MenuState* s = nullptr;
    if (w && w->extra.size() >= sizeof s) std::memcpy(&s, w->extra.data(), sizeof s);
    return s;
}

void set_state(User& rt, HWND menu, MenuState* s) {
    if (Window* w = rt.windows().find(menu); w && w->extra.size() >= sizeof s)
        std::memcpy(w->extra.data(), &s, sizeof s);
}

RECT to_rect(const Rect& r) {
    return {int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

void paint_menu(HDC dc, const MenuState& s) {
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < s.items.size(); ++i) {
        const MenuItem& item = s.items[i];
        const bool selected = int(i) == s.selected;
        RECT r = to_rect(item.rect);
        HBRUSH back = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
        FillRect(dc, &r, back);
        DeleteObject(back);
        if (item.separator()) {
            HBRUSH line = CreateSolidBrush(GetSysColor(COLOR_MENUTEXT));
            RECT l{r.left, int16_t((r.top + r.bottom) / 2), r.right, int16_t((r.top + r.bottom) / 2 + 1)};
            FillRect(dc, &l, line);
            DeleteObject(line);
            continue;
        }
        SetTextColor(dc, GetSysColor(!item.enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        RECT text = r;
        text.left = int16_t(text.left + MARGIN_LEFT);
        text.right = int16_t(text.right - MARGIN_RIGHT);
        DrawText(dc, item.label().c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        const std::string key = item.accelerator();
        if (!key.empty()) DrawText(dc, key.c_str(), -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

LRESULT CALLBACK menu_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (const MenuState* s = state_of(User::get(), hwnd)) paint_menu(dc, *s);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the items cover the whole client area
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void register_menu_class(User& rt) {
    if (rt.windows().find_class(SYSTEM_MENU_CLASS)) return;
    WindowClass cls;
    cls.name = SYSTEM_MENU_CLASS;
    cls.style = CS_SAVEBITS;
    cls.proc = menu_proc;
    cls.window_extra = int(sizeof(MenuState*));
    cls.system = true;
    rt.windows().register_class(std::move(cls));
}

std::string without_prefix(const std::string& label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size()) ++i;
        out += label[i];
    }
    return out;
}

int text_width(HDC dc, const std::string& text) {
    return text.empty() ? 0 : LOWORD(GetTextExtent(dc, text.c_str(), int(text.size())));
}

// Lays the items out one under the other and returns the client size.
Point lay_out(MenuState& s) {
    HDC dc = CreateCompatibleDC(0);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    const int item_h = (tm.tmHeight > 0 ? tm.tmHeight : 16) + ITEM_PADDING;
    int label_w = 0, accel_w = 0;
    for (const MenuItem& item : s.items) {
        label_w = std::max(label_w, text_width(dc, without_prefix(item.label())));
        accel_w = std::max(accel_w, text_width(dc, item.accelerator()));
    }
    DeleteDC(dc);
    const int width = MARGIN_LEFT + label_w + (accel_w ? ACCELERATOR_GAP + accel_w : 0) + MARGIN_RIGHT;
    int y = 0;
    for (MenuItem& item : s.items) {
        const int h = item.separator() ? SEPARATOR_HEIGHT : item_h;
        item.rect = {0, y, width, y + h};
        y += h;
    }
    return {width, y};
}

int item_at(User& rt, HWND menu, const MenuState& s, Point screen) {
    const Window* w = rt.windows().find(menu);
    if (!w) return -1;
    const Rect c = rt.windows().client_rect(*w);
    for (size_t i = 0; i < s.items.size(); ++i)
        if (!s.items[i].separator() && s.items[i].rect.offset(c.left, c.top).contains(screen)) return int(i);
    return -1;
}

// Makes the menu's popup under the window's system-menu box, its top line
// on the caption's underline, kept on the screen.
HWND make_menu_window(User& rt, const Window& w, Point client) {
    const Rect wr = rt.windows().window_rect(w);
    const FrameLayout l = frame_layout(w);
    const Rect box = l.sysmenu_box.empty() ? Rect{l.frame, l.frame, l.frame, l.frame} : l.sysmenu_box;
    const Rect in = WindowManager::frame_insets(WS_POPUP | WS_BORDER, 0);
    const int width = client.x + in.left + in.right, height = client.y + in.top + in.bottom;
    const Rect screen = rt.screen_rect();
    const int x = std::clamp(wr.left + box.left, 0, std::max(0, screen.right - width));
    int y = wr.top + box.bottom - 1;
    if (y + height > screen.bottom) y = std::max(0, wr.top + box.top - height);
    return CreateWindowEx(WS_EX_TOPMOST, SYSTEM_MENU_CLASS, "", WS_POPUP | WS_BORDER, x, y, width, height, w.hwnd, 0,
                          w.instance, nullptr);
}

// The menu while it is up: what the keys and the mouse do to it.
class MenuLoop {
public:
    MenuLoop(User& rt, HWND hwnd, HWND menu, MenuState& state, std::optional<Point> press)
        : m_rt(rt), m_hwnd(hwnd), m_menu(menu), m_state(state), m_press(press), m_opened_at(DWORD(GetMessageTime())) {}

    bool going_on() const {
        return m_open && m_rt.windows().find(m_menu) && GetCapture() == m_menu && IsWindowVisible(m_hwnd);
    }
    WORD chosen() const { return m_chosen; }

    // Keys and the mouse work the menu; the rest is dispatched.
    bool take(const MSG& m) {
        if (is_key(m.message)) {
            if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) key(m.wParam, m.lParam);
            return true;
        }
        if (is_mouse(m.message)) {
            mouse(m.message, {m.pt.x, m.pt.y}, m.time);
            return true;
        }
        return false;
    }

private:
    int count() const { return int(m_state.items.size()); }

    void select(int i) {
        if (i == m_state.selected) return;
        m_state.selected = i;
        InvalidateRect(m_menu, nullptr, FALSE);
    }
    // Chooses an item, which closes the menu; a greyed item (or a line) cannot be chosen.
    void choose(int i) {
        if (i < 0 || !m_state.items[size_t(i)].enabled) return;
        m_chosen = m_state.items[size_t(i)].command;
        m_open = false;
    }
    // The next item up or down from `from` that is not a separator.
    int step(int from, int by) const {
        int i = from < 0 ? (by > 0 ? -1 : count()) : from;
        do i = (i + by + count()) % count();
        while (m_state.items[size_t(i)].separator());
        return i;
    }

    void key(WPARAM vk, LPARAM lParam) {
        switch (vk) {
            case VK_ESCAPE:
                m_open = false;
                break;
            case VK_MENU:
                if (!(lParam & (1L << 30))) m_open = false;  // a fresh press of Alt, not Alt held since opening
                break;
            case VK_UP:
                select(step(m_state.selected, -1));
                break;
            case VK_DOWN:
                select(step(m_state.selected, 1));
                break;
            case VK_RETURN:
                choose(m_state.selected);
                break;
            default:
                for (int i = 0; i < count(); ++i)
                    if (mnemonic_of(m_state.items[size_t(i)].label()) == char(vk)) {
                        select(i);
                        choose(i);
                        break;
                    }
                break;
        }
    }

    void mouse(UINT message, Point at, DWORD time) {
        const int item = item_at(m_rt, m_menu, m_state, at);
        if ((message == WM_MOUSEMOVE || is_press(message)) && item >= 0) select(item);
        if (is_press(message) && item < 0) {
            // Outside the menu: it closes. A second press on the box that
            // opened it, soon enough, is a double click: Close.
            if (m_press && hit_test(m_rt, m_hwnd, at) == HTSYSMENU && time - m_opened_at <= DOUBLE_CLICK_MS)
                m_chosen = SC_CLOSE;
            m_open = false;
        }
        if (is_release(message) && item >= 0) choose(item);
    }

    User& m_rt;
    HWND m_hwnd, m_menu;
    MenuState& m_state;
    std::optional<Point> m_press;
    DWORD m_opened_at;
    bool m_open = true;
    WORD m_chosen = 0;
};

}  // namespace

void run_system_menu(User& rt, HWND hwnd, std::optional<Point> press) {
    const Window* w = rt.windows().find(hwnd);
    if (!w || !(w->style & WS_SYSMENU) || !rt.windows().really_visible(*w)) return;
    register_menu_class(rt);

    MenuState state;
    const bool close_grayed = w->has_system_menu_state && w->system_menu.close_grayed;
    state.items.push_back({"&Move", SC_MOVE, true, {}});
    state.items.push_back({"&Close\tAlt+F4", SC_CLOSE, !close_grayed, {}});
    state.items.push_back({"", 0, false, {}});
    state.items.push_back({"S&witch To...\tCtrl+Esc", SC_TASKLIST, true, {}});
    HWND menu = make_menu_window(rt, *w, lay_out(state));
    if (!menu) return;
    set_state(rt, menu, &state);
    if (!press) state.selected = 0;
    ShowWindow(menu, SW_SHOWNA);
    show_sysmenu_box_pressed(rt, hwnd, true);
    SetCapture(menu);

    MenuLoop loop(rt, hwnd, menu, state, press);
    run_modal_loop(
        rt, MSGF_MENU, [&] { return loop.going_on(); }, [&](MSG& m) { return loop.take(m); });
    if (GetCapture() == menu) ReleaseCapture();
    if (rt.windows().find(menu)) {
        set_state(rt, menu, nullptr);
        DestroyWindow(menu);
    }
    show_sysmenu_box_pressed(rt, hwnd, false);
    const WORD chosen = loop.chosen();
    if (chosen == SC_TASKLIST)
        post_task_list(rt);  // as Ctrl+Esc, which the item names
    else if (chosen && rt.windows().find(hwnd))
        rt.send(hwnd, WM_SYSCOMMAND, chosen, 0);
}

}  // namespace rt
