// The program's top-level windows as surfaces of the desktop: making,
// keeping and taking down toplevels and popups at each arrangement, the
// pointer over them in screen coordinates, the keyboard's focus among them
// as the application's activation. See desktop_windows_session.h.
#include "display/wayland/desktop_windows_session.h"

#include "display/wayland/popup.h"
#include "display/wayland/toplevel.h"

#include <algorithm>
#include <cmath>

namespace rt::wl {
namespace {

const TopWindow* find_in(std::span<const TopWindow> windows, uint16_t id) {
    for (const TopWindow& t : windows)
        if (t.id == id) return &t;
    return nullptr;
}

Point origin_of(const Rect& r) {
    return {r.left, r.top};
}

}  // namespace

DesktopWindowsSession::DesktopWindowsSession(const SessionContext& context)
    : Session(context), m_focus(context.input), m_activation(context.connection, [this](uint16_t id) {
          const ToplevelSurface* w = find(id);
          return w ? w->surface() : nullptr;
      }) {}

DesktopWindowsSession::~DesktopWindowsSession() {
    take_down(m_windows);
}

ToplevelSurface* DesktopWindowsSession::find(uint16_t id) const {
    for (const auto& w : m_windows)
        if (w->id() == id) return w.get();
    return nullptr;
}

ToplevelSurface* DesktopWindowsSession::find(wl_surface* surface) const {
    if (!surface) return nullptr;
    for (const auto& w : m_windows)
        if (w->surface() == surface) return w.get();
    return nullptr;
}

bool DesktopWindowsSession::owned_by(uint16_t window, uint16_t owner) const {
    // A chain of owners is short; the bound guards against a loop.
    for (int depth = 0; depth < 64 && window; ++depth) {
        const ToplevelSurface* w = find(window);
        if (!w) return false;
        window = w->window().owner;
        if (window == owner) return true;
    }
    return false;
}

bool DesktopWindowsSession::keeps(const ToplevelSurface& had, const TopWindow& now,
                                  std::span<const TopWindow> windows) const {
    // A popup whose owner does not show is a toplevel (make()).
    const bool popup = now.popup && find_in(windows, now.owner);
    if (had.popup() != popup) return false;
    if (!popup) return true;
    const auto& made = static_cast<const Popup&>(had);
    if (made.parent_id() != now.owner || made.window().rect != now.rect) return false;
    const TopWindow* parent = find_in(windows, now.owner);
    const ToplevelSurface* parent_had = find(now.owner);
    return parent && parent_had && parent->rect == made.parent_rect() && keeps(*parent_had, *parent, windows);
}

std::unique_ptr<ToplevelSurface> DesktopWindowsSession::make(const TopWindow& window) {
    Connection& connection = context().connection;
    if (!connection.wm_base()) return nullptr;
    WindowEvents& events = *this;
    ToplevelSurface* owner = find(window.owner);
    std::unique_ptr<ToplevelSurface> made;
    if (window.popup && owner) {
        made = std::make_unique<Popup>(connection, window, *owner, connection.bind_seat(), m_serial, events);
    } else {
        // A popup whose owner does not show stands on its own.
        auto* parent = owner && !owner->popup() ? static_cast<Toplevel*>(owner)->role() : nullptr;
        made = std::make_unique<Toplevel>(connection, window, parent, events);
    }
    made->set_scale_setting(context().scale_setting);
    return made;
}

void DesktopWindowsSession::take_down(std::vector<std::unique_ptr<ToplevelSurface>>& gone) {
    // Toplevels to the front, popups to the back, each in the order made;
    // they go from the back.
    std::stable_partition(gone.begin(), gone.end(), [](const auto& w) { return !w->popup(); });
    for (const auto& w : gone) {
        m_focus.gone(w->id());
        // A toplevel that stays forgets a parent that goes.
        if (w->popup()) continue;
        auto* role = static_cast<Toplevel&>(*w).role();
        for (const auto& stays : m_windows)
            if (stays && !stays->popup() && static_cast<Toplevel&>(*stays).parent() == role)
                static_cast<Toplevel&>(*stays).set_parent(nullptr);
    }
    while (!gone.empty()) gone.pop_back();
}

Presentation DesktopWindowsSession::arrange(std::span<const TopWindow> windows, uint16_t active, bool) {
    m_focus.set_active(active);
    std::vector<std::unique_ptr<ToplevelSurface>> gone;
    for (auto& w : m_windows) {
        const TopWindow* now = find_in(windows, w->id());
        if (!now || !keeps(*w, *now, windows)) gone.push_back(std::move(w));
    }
    std::erase(m_windows, nullptr);
    take_down(gone);
    // Back to front, so that an owner is there before the windows it owns.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        ToplevelSurface* w = find(it->id);
        if (w) {
            w->arrange(*it);
            if (!w->popup()) {
                ToplevelSurface* owner = find(it->owner);
                static_cast<Toplevel*>(w)->set_parent(owner && !owner->popup() ? static_cast<Toplevel*>(owner)->role()
                                                                               : nullptr);
            }
        } else if (std::unique_ptr<ToplevelSurface> made = make(*it)) {
            w = made.get();
            m_windows.push_back(std::move(made));
        }
        if (w && m_buttons_held == 0) w->set_pointer_origin(origin_of(it->rect));
    }
    return Presentation::windows;
}

void DesktopWindowsSession::present_window(const TopWindow& window, std::span<const Rect> dirty) {
    if (ToplevelSurface* w = find(window.id)) w->present(window, dirty);
}

std::optional<Point> DesktopWindowsSession::locate(wl_surface* surface, double x, double y) const {
    const ToplevelSurface* w = find(surface);
    if (!w) return std::nullopt;
    const Point origin = w->pointer_origin();
    return Point{origin.x + static_cast<int>(std::floor(x)), origin.y + static_cast<int>(std::floor(y))};
}

Rect DesktopWindowsSession::pointer_bounds(const Rect& screen) const {
    // The windows' places are the runtime's own, and may lie off the
    // screen; a pixel around them is room for a click outside them all.
    Rect all = screen;
    for (const auto& w : m_windows) {
        const Rect& r = w->window().rect;
        all = all.unite(Rect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1});
    }
    return all;
}

void DesktopWindowsSession::button_changed(uint32_t serial, bool press) {
    if (press) {
        m_serial = serial;
        ++m_buttons_held;
        return;
    }
    m_buttons_held = std::max(0, m_buttons_held - 1);
    // The drag is over: the pointer counts from where the windows are now.
    if (m_buttons_held == 0)
        for (const auto& w : m_windows) w->set_pointer_origin(origin_of(w->window().rect));
}

void DesktopWindowsSession::keyboard_focus(wl_surface* surface, bool entered) {
    const ToplevelSurface* w = find(surface);
    if (entered) {
        if (w) m_focus.entered(w->id(), w->popup(), owned_by(m_focus.active(), w->id()));
    } else if (!surface || w) {
        // A surface that went (ours, taken down) leaves as none; another
        // session's is none of ours.
        m_focus.left(w ? std::optional<uint16_t>(w->id()) : std::nullopt);
    }
}

wl_surface* DesktopWindowsSession::focused_surface() const {
    const std::optional<uint16_t> id = m_focus.focused();
    const ToplevelSurface* w = id ? find(*id) : nullptr;
    return w ? w->surface() : nullptr;
}

void DesktopWindowsSession::after_events() {
    for (const auto& w : m_windows) w->show_due();
    m_focus.settle();
    // The press on the owner comes after the focus, in the same batch: the
    // token is made with it.
    if (m_focus.take_raise_due() && m_serial)
        if (wl_surface* focused = focused_surface()) m_activation.request(m_focus.active(), focused, *m_serial);
}

void DesktopWindowsSession::close_requested(uint16_t window) {
    InputEvent in;
    in.kind = InputEvent::Kind::quit;
    in.window = window;
    push(in);
}

void DesktopWindowsSession::popup_dismissed(uint16_t) {
    // A click outside every window of the program, as the user's click
    // elsewhere is under the capture that an open menu holds.
    Rect all;
    for (const auto& w : m_windows) all = all.unite(w->window().rect);
    InputEvent in;
    in.kind = InputEvent::Kind::mouse_move;
    in.x = all.left - 1;
    in.y = all.top - 1;
    push(in);
    in.kind = InputEvent::Kind::button_down;
    push(in);
    in.kind = InputEvent::Kind::button_up;
    push(in);
}

}  // namespace rt::wl
