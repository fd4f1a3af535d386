// Window classes and windows: creation, destruction, showing, moving and
// the window's words and longs.
#include "user/user.h"

#include <cstring>

namespace rt {

namespace {

User& R() {
    return User::get();
}

// Shows or hides a window and everything that follows from that: the
// screen, the pointer, and, for a top-level window shown, the activation.
// A window that appears has its background erased at once, before its first
// WM_PAINT, as the platform does.
void set_visible(HWND hwnd, bool visible, bool activate) {
    User& rt = R();
    Window* w = rt.windows().find(hwnd);
    // Nothing is sent when the state is already the wanted one, so showing a visible window
    // neither repaints nor activates it.
    if (!w || w->visible() == visible) return;
    rt.send(hwnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler may destroy the window, which would leave the old pointer
    // dangling.
    w = rt.windows().find(hwnd);
    if (!w) return;
    if (visible)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~DWORD(WS_VISIBLE);
    // The same mark serves both ways: on showing, the area the window now covers, on hiding, the
    // area it uncovers.
    rt.compositor().mark(rt.windows().window_rect(*w));
    rt.window_shown_or_hidden(hwnd);
    if (visible) {
        if (activate && !w->is_child()) rt.activation().activate(hwnd);
        // Activation can run window procedures, so the window is looked up once more before it is
        // painted.
        if (Window* again = rt.windows().find(hwnd)) {
            Rect c = rt.windows().client_rect(*again);
            InvalidateRect(hwnd, nullptr, TRUE);
            const rt::Rect in = rt::WindowManager::frame_insets(again->style, again->ex_style);
            // A window whose left and top insets are both zero is taken to have no frame and gets
            // no WM_NCPAINT.
            if (rt.windows().really_visible(*again) && (in.left || in.top)) rt.send(hwnd, WM_NCPAINT, 0, 0);
            if (rt.windows().really_visible(*again) && !c.empty()) {
                // A window that comes up over the whole screen, in front of
                // everything, is arranged first: it may then draw straight
                // into the screen from its first erase on.
                if (!again->is_child() && (again->ex_style & WS_EX_TOPMOST) &&
                    again->rect == rt::Rect{0, 0, rt.display().width(), rt.display().height()})
                    rt.flush();
                // The erase is done once, whatever the window answers; its
                // WM_PAINT then comes without another.
                HDC hdc = GetDC(hwnd);
                rt.send(hwnd, WM_ERASEBKGND, WPARAM(hdc.value), 0);
                if (Window* w2 = rt.windows().find(hwnd)) w2->erase_pending = false;
                ReleaseDC(hwnd, hdc);
            }
        }
    } else {
        // Another window is activated only if deactivate_going answers true; hiding any other
        // window leaves the activation as it is.
        const HWND owner = w->owner;
        if (rt.activation().deactivate_going(hwnd)) rt.activation().activate_next(hwnd, owner);
    }
}

// Sends the farewell messages and removes nothing, so handles still work inside the handlers. For
// parent P and child C the order is P WM_DESTROY, C WM_DESTROY, C WM_NCDESTROY, P WM_NCDESTROY.
void destroy_tree(User& rt, HWND hwnd) {
    // WM_DESTROY goes to a window before its children.
    rt.send(hwnd, WM_DESTROY, 0, 0);
    Window* w = rt.windows().find(hwnd);
    if (!w) return;
    // Copied because a handler may change the list while it is walked; a child that has gone
    // meanwhile is not found and is passed over.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        // The mark makes DestroyWindow return FALSE if a handler calls it for this child, so the
        // child is not torn down twice.
        if (Window* cw = rt.windows().find(c)) cw->destroying = true;
        destroy_tree(rt, c);
    }
    rt.send(hwnd, WM_NCDESTROY, 0, 0);
}

// The second pass, after the messages: children go before their parent, and timers, queue and
// activation let go of the handle before the window itself is removed.
void remove_tree(User& rt, HWND hwnd) {
    Window* w = rt.windows().find(hwnd);
    if (!w) return;
    // A copy is needed here too, since each child erases itself from this very list on its way
    // out.
    std::vector<HWND> children = w->children;
    for (HWND c : children) remove_tree(rt, c);
    rt.timers().kill_all(hwnd);
    rt.queue().forget_window(hwnd);
    rt.activation().forget(hwnd);
    rt.window_removed(hwnd);
    if (w->is_child())
        if (Window* parent = rt.windows().find(w->parent)) std::erase(parent->children, hwnd);
    rt.windows().remove(hwnd);
}

}  // namespace

}  // namespace rt

using rt::User;
using rt::Window;

ATOM WINAPI RegisterClass(const WNDCLASS FAR* wc) {
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) return 0;
    rt::WindowClass cls;
    cls.name = wc->lpszClassName;
    cls.style = wc->style;
    cls.proc = wc->lpfnWndProc;
    cls.class_extra = wc->cbClsExtra;
    // A negative count would turn into a huge size when CreateWindowEx allocates the extra bytes.
    cls.window_extra = std::max(0, wc->cbWndExtra);
    cls.instance = wc->hInstance;
    cls.icon = wc->hIcon;
    cls.cursor = wc->hCursor;
    cls.background = wc->hbrBackground;
    auto& classes = User::get().windows();
    if (!classes.register_class(std::move(cls))) return 0;
    // Nonzero to report success: with 10 classes in the table it is 0xC00A. It cannot stand in for
    // the name later, because CreateWindowEx and UnregisterClass turn away integer names.
    return ATOM(0xC000 + classes.class_count());
}

BOOL WINAPI UnregisterClass(LPCSTR name, HINSTANCE instance) {
    if (!name || IS_INTRESOURCE(name)) return FALSE;
    return User::get().windows().unregister_class(name, instance) ? TRUE : FALSE;
}

HWND WINAPI CreateWindow(LPCSTR cls, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent, HMENU menu,
                         HINSTANCE inst, void FAR* param) {
    return CreateWindowEx(0, cls, title, style, x, y, cx, cy, parent, menu, inst, param);
}

HWND WINAPI CreateWindowEx(DWORD ex_style, LPCSTR cls_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy,
                           HWND parent, HMENU menu, HINSTANCE inst, void FAR*) {
    User& rt = User::get();
    if (!cls_name || IS_INTRESOURCE(cls_name)) return 0;
    const rt::WindowClass* cls = rt.windows().find_class(cls_name);
    if (!cls) return 0;
    auto w = std::make_unique<Window>();
    w->window_class = cls;
    w->proc = cls->proc;
    w->text = title ? title : "";
    // The window starts hidden even if WS_VISIBLE was asked for. set_visible does the showing at
    // the end, and it would return at once if the bit were already set.
    w->style = style & ~DWORD(WS_VISIBLE);
    w->ex_style = ex_style;
    w->instance = inst;
    w->extra.assign(size_t(cls->window_extra), 0);
    // A child needs a living parent and takes its id from the menu argument. For other windows the
    // parent argument names an owner, raised to its top-level window, so a dialog opened from a
    // button belongs to the button's main window.
    if (style & WS_CHILD) {
        if (!rt.windows().find(parent)) return 0;
        w->parent = parent;
        w->id = WORD(menu.value);
    } else if (Window* p = rt.windows().find(parent)) {
        w->owner = rt.windows().top_level(*p)->hwnd;
    }
    // Only the low 16 bits are compared. A default x puts the window at (0, 0) whatever y says,
    // and a default width sets both sizes to half the display: 320 by 240 on a 640 by 480 screen.
    if (int16_t(x) == CW_USEDEFAULT) x = 0, y = 0;
    if (int16_t(cx) == CW_USEDEFAULT) cx = rt.display().width() / 2, cy = rt.display().height() / 2;
    // Negative sizes become 0, so the rectangle is never inverted: x 10 with cx -5 gives left and
    // right 10.
    w->rect = {x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
    if (!(style & WS_CHILD)) w->surface = std::make_unique<rt::Canvas>(w->rect.width(), w->rect.height(), 0);
    HWND hwnd = rt.windows().add(std::move(w));
    if (!hwnd) return 0;
    // Joined to the parent before WM_NCCREATE, so the child can already be found among its
    // siblings while it handles its creation.
    if (style & WS_CHILD) rt.windows().find(parent)->children.push_back(hwnd);
    // A 0 from WM_NCCREATE or a -1 from WM_CREATE refuses the window. It is already in the table
    // by then, so it goes the full way through DestroyWindow.
    if (!rt.send(hwnd, WM_NCCREATE, 0, 0) || rt.send(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    // Size and position are reported before the window is shown, so a program can lay out its
    // contents first. Each send may destroy the window, hence the checks between them.
    if (Window* made = rt.windows().find(hwnd)) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        rt.send(hwnd, WM_SIZE, 0, MAKELONG(rc.right, rc.bottom));
        if (rt.windows().find(hwnd)) rt.send(hwnd, WM_MOVE, 0, MAKELONG(made->rect.left, made->rect.top));
    }
    if (!rt.windows().find(hwnd)) return 0;
    if (style & WS_VISIBLE) rt::set_visible(hwnd, true, true);
    return rt.windows().find(hwnd) ? hwnd : HWND(0);
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    User& rt = User::get();
    Window* w = rt.windows().find(hwnd);
    // The flag stops a second teardown when a WM_DESTROY handler calls DestroyWindow for the same
    // window.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // Owned windows go first.
    std::vector<HWND> owned;
    // The handles are collected first because each destruction changes the z-order being walked.
    for (HWND h : rt.windows().z_order())
        if (const Window* o = rt.windows().find(h); o && o->owner == hwnd) owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    // Read now, because remove_tree frees the window before activate_next needs its owner.
    const HWND owner = w->owner;
    // The window leaves the screen before the messages go out, while its rectangle can still be
    // looked up; no WM_SHOWWINDOW is sent on this path.
    if (w->visible()) {
        w->style &= ~DWORD(WS_VISIBLE);
        rt.compositor().mark(rt.windows().window_rect(*w));
        rt.window_shown_or_hidden(hwnd);
    }
    const bool was_active = rt.activation().deactivate_going(hwnd);
    rt.activation().window_destroying(hwnd);
    // All messages go out before anything is removed, so a parent's handler can still reach its
    // children. The next window is activated only after the whole tree is gone.
    rt::destroy_tree(rt, hwnd);
    rt::remove_tree(rt, hwnd);
    if (was_active) rt.activation().activate_next(hwnd, owner);
    rt.update_input_grab();
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return User::get().windows().find(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    const Window* w = User::get().windows().find(hwnd);
    // Asks really_visible, not just the window's own WS_VISIBLE bit, which is what ShowWindow
    // returns.
    return w && User::get().windows().really_visible(*w) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    const Window* w = User::get().windows().find(hwnd);
    return w && w->enabled() ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    Window* w = User::get().windows().find(hwnd);
    if (!w) return FALSE;
    const BOOL was_visible = w->visible() ? TRUE : FALSE;
    // Every command except SW_HIDE shows the window, and SW_SHOWNA is the one that shows it
    // without activating it.
    rt::set_visible(hwnd, cmd != SW_HIDE, cmd != SW_HIDE && cmd != SW_SHOWNA);
    return was_visible;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    User& rt = User::get();
    Window* w = rt.windows().find(hwnd);
    if (!w) return FALSE;
    const BOOL was_disabled = w->enabled() ? FALSE : TRUE;
    // No WM_ENABLE is sent when nothing changes. The result tells whether the window was disabled
    // before, not whether the call succeeded.
    if (bool(enable) == w->enabled()) return was_disabled;
    if (enable)
        w->style &= ~DWORD(WS_DISABLED);
    else
        w->style |= WS_DISABLED;
    if (!enable) rt.activation().window_disabled(hwnd);
    // A window that looks different when disabled repaints itself on WM_ENABLE.
    rt.send(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

void WINAPI UpdateWindow(HWND hwnd) {
    User& rt = User::get();
    const Window* w = rt.windows().find(hwnd);
    // Goes past the queue, so the paint is done on return. A pending frame alone does not count
    // here, though take_paint does make a WM_PAINT for it.
    if (w && !w->update.empty() && rt.windows().really_visible(*w)) rt.send(hwnd, WM_PAINT, 0, 0);
}

void WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint) {
    User& rt = User::get();
    Window* w = rt.windows().find(hwnd);
    if (!w) return;
    // The old place in screen coordinates, taken before the rectangle changes; it is needed below
    // to repaint what the move uncovers.
    const rt::Rect before = rt.windows().window_rect(*w);
    const rt::Rect moved{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
    if (moved == w->rect) return;
    const bool resized = moved.width() != w->rect.width() || moved.height() != w->rect.height();
    w->rect = moved;
    if (w->surface && resized) {
        // A surface has the size of its window, so resizing needs a new one. The old pixels are
        // copied from the top-left corner, which keeps the picture until the repaint.
        auto surface = std::make_unique<rt::Canvas>(moved.width(), moved.height(), 0);
        surface->copy_from(*w->surface, {0, 0}, {0, 0}, moved.width(), moved.height(), surface->bounds());
        w->surface = std::move(surface);
    }
    if (rt.windows().really_visible(*w)) {
        rt.compositor().mark(before);
        rt.compositor().mark(rt.windows().window_rect(*w));
        // The window under a resting pointer may now be another one, so a check is requested if
        // either the old or the new place holds the pointer.
        if (before.contains(rt.input().cursor) || rt.windows().window_rect(*w).contains(rt.input().cursor))
            rt.input().pointer_check_pending = true;
    }
    if (w->is_child() && w->visible()) {
        // A child moved on its parent's surface: the parent repaints what it uncovered.
        if (Window* parent = rt.windows().find(w->parent)) {
            // From screen to parent client coordinates: with the client area at (100, 50), an old
            // place of {110, 60, 150, 80} invalidates {10, 10, 50, 30}.
            rt::Rect pc = rt.windows().client_rect(*parent);
            RECT r{int16_t(before.left - pc.left), int16_t(before.top - pc.top), int16_t(before.right - pc.left),
                   int16_t(before.bottom - pc.top)};
            InvalidateRect(parent->hwnd, &r, TRUE);
        }
    }
    RECT rc;
    GetClientRect(hwnd, &rc);
    rt.send(hwnd, WM_MOVE, 0, MAKELONG(x, y));
    if (rt.windows().find(hwnd)) rt.send(hwnd, WM_SIZE, 0, MAKELONG(rc.right, rc.bottom));
    // A resized top-level window has a new surface: its frame is drawn again.
    if (resized && rt.windows().find(hwnd) && !rt.windows().find(hwnd)->is_child()) rt.send(hwnd, WM_NCPAINT, 0, 0);
    // A resized window is repainted even if the caller asked for no repaint, because its contents
    // were laid out for the old size.
    if (repaint || resized) InvalidateRect(hwnd, nullptr, TRUE);
}

WORD WINAPI GetWindowWord(HWND hwnd, int offset) {
    const Window* w = User::get().windows().find(hwnd);
    if (!w) return 0;
    switch (offset) {
        case GWW_HINSTANCE:
            return w->instance.value;
        case GWW_HWNDPARENT:
            return w->is_child() ? w->parent.value : w->owner.value;
        case GWW_ID:
            return w->id;
        default:
            // Both bytes must lie within the extra bytes: with 4 of them, offset 2 is accepted and
            // 3 is not. The low byte comes first, so 0x34, 0x12 reads as 0x1234.
            if (offset >= 0 && size_t(offset) + 2 <= w->extra.size())
                return WORD(w->extra[size_t(offset)] | (w->extra[size_t(offset) + 1] << 8));
            return 0;
    }
}

WORD WINAPI SetWindowWord(HWND hwnd, int offset, WORD value) {
    Window* w = User::get().windows().find(hwnd);
    if (!w) return 0;
    // Read before the change, since the old value is the result. An offset that is not handled
    // below changes nothing and returns 0.
    const WORD old = GetWindowWord(hwnd, offset);
    switch (offset) {
        case GWW_ID:
            w->id = value;
            break;
        case GWW_HINSTANCE:
            w->instance = HINSTANCE(value);
            break;
        default:
            if (offset >= 0 && size_t(offset) + 2 <= w->extra.size()) {
                w->extra[size_t(offset)] = BYTE(value & 0xFF);
                w->extra[size_t(offset) + 1] = BYTE(value >> 8);
            } else {
                return 0;
            }
    }
    return old;
}

LONG WINAPI GetWindowLong(HWND hwnd, int offset) {
    const Window* w = User::get().windows().find(hwnd);
    if (!w) return 0;
    switch (offset) {
        case GWL_STYLE:
            return LONG(w->style);
        case GWL_EXSTYLE:
            return LONG(w->ex_style);
        default:
            if (offset >= 0 && size_t(offset) + 4 <= w->extra.size()) {
                DWORD v = 0;
                // Starts at the highest byte and shifts down to the lowest: the bytes 78 56 34 12
                // give 0x12345678. SetWindowLong writes them in the same order.
                for (int i = 3; i >= 0; --i) v = (v << 8) | w->extra[size_t(offset + i)];
                return LONG(v);
            }
            return 0;
    }
}

LONG WINAPI SetWindowLong(HWND hwnd, int offset, LONG value) {
    Window* w = User::get().windows().find(hwnd);
    if (!w) return 0;
    const LONG old = GetWindowLong(hwnd, offset);
    switch (offset) {
        case GWL_STYLE:
            // WS_VISIBLE keeps its present state whatever the new value says, because showing and
            // hiding also involve the screen, the pointer and the activation, which set_visible
            // looks after.
            w->style = (DWORD(value) & ~DWORD(WS_VISIBLE)) | (w->style & WS_VISIBLE);
            break;
        case GWL_EXSTYLE:
            w->ex_style = DWORD(value);
            break;
        default:
            if (offset >= 0 && size_t(offset) + 4 <= w->extra.size()) {
                for (int i = 0; i < 4; ++i) w->extra[size_t(offset + i)] = BYTE(DWORD(value) >> (8 * i));
            } else {
                return 0;
            }
    }
    return old;
}

HWND WINAPI GetParent(HWND hwnd) {
    const Window* w = User::get().windows().find(hwnd);
    if (!w) return 0;
    return w->is_child() ? w->parent : w->owner;
}

void WINAPI GetClientRect(HWND hwnd, LPRECT rc) {
    if (!rc) return;
    *rc = {};
    User& rt = User::get();
    if (const Window* w = rt.windows().find(hwnd)) {
        rt::Rect c = rt.windows().client_rect(*w);
        // Left and top stay 0, so right and bottom are the width and height. An unknown window
        // leaves the rectangle all zero.
        rc->right = int16_t(c.width());
        rc->bottom = int16_t(c.height());
    }
}

void WINAPI GetWindowRect(HWND hwnd, LPRECT rc) {
    if (!rc) return;
    *rc = {};
    User& rt = User::get();
    if (const Window* w = rt.windows().find(hwnd)) {
        rt::Rect r = rt.windows().window_rect(*w);
        *rc = {int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
    }
}

void WINAPI SetWindowText(HWND hwnd, LPCSTR text) {
    User& rt = User::get();
    if (!rt.windows().find(hwnd)) return;
    // The token is valid only until this object goes, just after the send, so the procedure must
    // copy the text it wants to keep. Null text is sent as an empty string.
    rt::FarPointer p(rt, text ? text : "");
    rt.send(hwnd, WM_SETTEXT, 0, p.lparam());
}

int WINAPI GetWindowText(HWND hwnd, LPSTR buf, int max) {
    if (!buf || max <= 0) return 0;
    User& rt = User::get();
    // Emptied first, so the caller has a valid string even if the window does not exist or its
    // procedure writes nothing.
    buf[0] = 0;
    if (!rt.windows().find(hwnd)) return 0;
    rt::FarPointer p(rt, buf);
    return int(rt.send(hwnd, WM_GETTEXT, WPARAM(max), p.lparam()));
}

void WINAPI ClientToScreen(HWND hwnd, LPPOINT pt) {
    User& rt = User::get();
    const Window* w = rt.windows().find(hwnd);
    if (!w || !pt) return;
    // The client area's screen position is the offset: with it at (100, 50), the point (5, 7)
    // becomes (105, 57), and ScreenToClient turns that back into (5, 7).
    rt::Rect c = rt.windows().client_rect(*w);
    pt->x = int16_t(pt->x + c.left);
    pt->y = int16_t(pt->y + c.top);
}

void WINAPI ScreenToClient(HWND hwnd, LPPOINT pt) {
    User& rt = User::get();
    const Window* w = rt.windows().find(hwnd);
    if (!w || !pt) return;
    rt::Rect c = rt.windows().client_rect(*w);
    pt->x = int16_t(pt->x - c.left);
    pt->y = int16_t(pt->y - c.top);
}

HWND WINAPI WindowFromPoint(POINT pt) {
    return User::get().windows().window_from_point({pt.x, pt.y});
}
