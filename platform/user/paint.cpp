// Painting: window device contexts, the update region (kept as one
// rectangle) and the paint cycle.
#include "user/user.h"

using rt::User;
using rt::Window;

namespace {

rt::Rect client_local(const User& rt, const Window& w) {
    rt::Rect c = const_cast<User&>(rt).windows().client_rect(w);
    return {0, 0, c.width(), c.height()};
}

}  // namespace

// Each call makes a new context with the stock brush, pen and font, so drawing settings do not
// carry over from one GetDC to the next. ReleaseDC must end it.
HDC WINAPI GetDC(HWND hwnd) {
    User& rt = User::get();
    if (!rt.windows().find(hwnd)) return 0;
    auto dc = std::make_unique<rt::DeviceContext>();
    dc->window = hwnd;
    dc->brush = HBRUSH(rt.gdi().stock(WHITE_BRUSH));
    dc->pen = HPEN(rt.gdi().stock(BLACK_PEN));
    dc->font = HFONT(rt.gdi().stock(SYSTEM_FONT));
    return rt.gdi().add_dc(std::move(dc));
}

int WINAPI ReleaseDC(HWND hwnd, HDC hdc) {
    User& rt = User::get();
    const rt::DeviceContext* dc = rt.gdi().dc(hdc);
    // A context without a window, or one that belongs to another window, is refused and stays
    // alive.
    if (!dc || !dc->window || dc->window != hwnd) return 0;
    rt.gdi().remove_dc(hdc);
    return 1;
}

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    User& rt = User::get();
    Window* w = rt.windows().find(hwnd);
    if (!w || !ps) return 0;
    *ps = {};
    // The frame is painted before the client area. The flag is cleared before the send, so a
    // handler that calls BeginPaint does not send it again, and the window is looked up afresh
    // because the handler may have destroyed it.
    if (w->frame_pending) {
        w->frame_pending = false;
        rt.send(hwnd, WM_NCPAINT, 0, 0);
        w = rt.windows().find(hwnd);
        if (!w) return 0;
    }
    // The window may have shrunk since the area was invalidated, so the rectangle is cut to the
    // present client area.
    rt::Rect update = w->update.intersect(client_local(rt, *w));
    const bool erase = w->erase_pending;
    // Cleared before WM_ERASEBKGND is sent: what that handler invalidates is kept for the next
    // paint.
    w->update = {};
    w->erase_pending = false;
    HDC hdc = GetDC(hwnd);
    rt::DeviceContext* dc = rt.gdi().dc(hdc);
    dc->paint = true;
    const rt::Point origin = rt.windows().surface_origin(*w);
    // The clip is in surface coordinates while rcPaint stays in client ones. With the origin at
    // (10, 30), an update of {0, 0, 50, 20} clips to {10, 30, 60, 50}.
    dc->paint_clip = update.offset(origin.x, origin.y);
    ps->hdc = hdc;
    ps->rcPaint = {int16_t(update.left), int16_t(update.top), int16_t(update.right), int16_t(update.bottom)};
    ps->fErase = TRUE;
    // A nonzero answer means the background is erased, so fErase becomes FALSE; zero leaves the
    // erasing to the program.
    if (erase && !update.empty())
        ps->fErase = rt.send(hwnd, WM_ERASEBKGND, WPARAM(hdc.value), 0) ? FALSE : TRUE;
    else if (!erase)
        ps->fErase = FALSE;
    return hdc;
}

// BeginPaint has already emptied the update region, so only the context is left to release.
void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR* ps) {
    if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
}

void WINAPI InvalidateRect(HWND hwnd, LPCRECT rc, BOOL erase) {
    User& rt = User::get();
    Window* w = rt.windows().find(hwnd);
    if (!w) return;
    rt::Rect area = client_local(rt, *w);
    if (rc) area = area.intersect({rc->left, rc->top, rc->right, rc->bottom});
    if (area.empty()) return;
    // The union is the bounding rectangle: {0, 0, 10, 10} and {90, 90, 100, 100} make the whole
    // {0, 0, 100, 100} invalid.
    w->update = w->update.unite(area);
    // A later call without erase does not take back an erase already asked for.
    if (erase) w->erase_pending = true;
    // Children lie on the parent's surface: what is invalid in the parent
    // under a child is invalid in the child too, its frame included.
    for (HWND c : w->children) {
        Window* child = rt.windows().find(c);
        if (!child || !child->visible()) continue;
        rt::Rect cr = child->rect.intersect(area);
        if (cr.empty()) continue;
        const rt::Rect in = rt::WindowManager::frame_insets(child->style, child->ex_style);
        if (in.left || in.top || in.right || in.bottom) child->frame_pending = true;
        RECT local{int16_t(cr.left - child->rect.left), int16_t(cr.top - child->rect.top),
                   int16_t(cr.right - child->rect.left), int16_t(cr.bottom - child->rect.top)};
        // The recursion carries the invalid part on to the children's own children.
        InvalidateRect(c, &local, erase);
    }
}

void WINAPI ValidateRect(HWND hwnd, LPCRECT rc) {
    User& rt = User::get();
    Window* w = rt.windows().find(hwnd);
    if (!w) return;
    if (!rc) {
        w->update = {};
        w->erase_pending = false;
        w->frame_pending = false;
        return;
    }
    // The update region is one rectangle: validating a part that covers it
    // whole (or a full band of it) shrinks it; other parts stay invalid.
    rt::Rect v{rc->left, rc->top, rc->right, rc->bottom};
    rt::Rect& u = w->update;
    if (v.intersect(u) == u) {
        u = {};
        w->erase_pending = false;
        w->frame_pending = false;
    } else if (v.left <= u.left && v.right >= u.right) {
        // With {0, 0, 100, 100} invalid, validating {0, 0, 100, 40} moves the top to 40. A band
        // through the middle, such as {0, 30, 100, 60}, would leave two pieces, so nothing
        // changes.
        if (v.top <= u.top && v.bottom > u.top)
            u.top = v.bottom;
        else if (v.bottom >= u.bottom && v.top < u.bottom)
            u.bottom = v.top;
    } else if (v.top <= u.top && v.bottom >= u.bottom) {
        if (v.left <= u.left && v.right > u.left)
            u.left = v.right;
        else if (v.right >= u.right && v.left < u.right)
            u.right = v.left;
    }
}
