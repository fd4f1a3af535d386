// The program's top-level windows as windows of the desktop.
//
// Each arrangement the runtime hands over is brought onto the desktop:
// windows that appeared are made (borderless, hidden until their pixels are
// in, then shown), windows that went away are destroyed, the others are
// moved, resized and renamed as the runtime's windows were. An owned window
// is marked as its owner's dialog, so that a window manager keeps it in
// front of the owner; the stacking of the runtime is then put on the
// desktop by raising the windows back to front, whenever it differs from
// what the desktop has. While the application is active the active window
// holds the keyboard focus, as a window manager would give it; a window
// that held the focus and went away hands it on that way too, since the
// window system would otherwise leave the keyboard to nobody.
//
// A window that moves changes what the mouse positions in it mean: events
// that were already on their way (the window system reports them relative
// to the window) still count from where the window was.
//
// At the interface's scale N each window is N times its size on the
// desktop, at N times its place, its pixels shown as N by N blocks, and a
// mouse position in it is N times the runtime's.
#include "display/sdl/desktop_windows_session.h"

#include "display/sdl/block_blit.h"

#include "kernel/codepage.h"
#include "kernel/say.h"

#include <algorithm>

namespace rt {
namespace {

// Long enough for the window system to answer a raise or a focus change.
constexpr uint64_t EXPECTED_FOCUS_MS = 1000;

// A view of the window's pixels as an SDL surface, the source of copies.
SDL_Surface* view_of(const Canvas& pixels) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(pixels.row(0)), pixels.width(), pixels.height(), 32,
                                           pixels.stride() * static_cast<int>(sizeof(Pixel)), SDL_PIXELFORMAT_RGB888);
    if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    return s;
}

}  // namespace

DesktopWindowsSession::Native* DesktopWindowsSession::native_by_sdl_id(Uint32 sdl_id) {
    for (Native& n : m_natives)
        if (n.window && n.sdl_id == sdl_id) return &n;
    return nullptr;
}

const DesktopWindowsSession::Native* DesktopWindowsSession::native_by_sdl_id(Uint32 sdl_id) const {
    for (const Native& n : m_natives)
        if (n.window && n.sdl_id == sdl_id) return &n;
    return nullptr;
}

DesktopWindowsSession::Native* DesktopWindowsSession::native_by_id(uint16_t id) {
    for (Native& n : m_natives)
        if (n.window && n.id == id) return &n;
    return nullptr;
}

WindowRole DesktopWindowsSession::role(Uint32 sdl_id) const {
    return native_by_sdl_id(sdl_id) ? WindowRole::desktop : WindowRole::none;
}

uint16_t DesktopWindowsSession::window_of(Uint32 sdl_id) const {
    const Native* n = native_by_sdl_id(sdl_id);
    return n ? n->id : 0;
}

void DesktopWindowsSession::expect_focus(Uint32 sdl_id) {
    const uint64_t until = now_ms() + EXPECTED_FOCUS_MS;
    for (Expected& e : m_expected)
        if (e.sdl_id == sdl_id) {
            e.until = until;
            return;
        }
    m_expected.push_back({sdl_id, until});
}

bool DesktopWindowsSession::expected_focus(Uint32 sdl_id) {
    // The window the display gave the focus to last ends what the display
    // set going: gains that were still to come for others will not.
    if (sdl_id == m_focus_target) {
        m_focus_target = 0;
        m_expected.clear();
        return true;
    }
    const uint64_t now = now_ms();
    std::erase_if(m_expected, [&](const Expected& e) { return e.until < now; });
    const auto it =
        std::find_if(m_expected.begin(), m_expected.end(), [&](const Expected& e) { return e.sdl_id == sdl_id; });
    if (it == m_expected.end()) return false;
    m_expected.erase(it);
    return true;
}

Presentation DesktopWindowsSession::arrange(std::span<const TopWindow> windows, uint16_t active, bool) {
    m_active_window = active;
    // Back to front, so that windows made together stack as they should
    // and an owner is there before the windows it owns.
    std::vector<Native> next;
    next.reserve(windows.size());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (Native* had = native_by_id(it->id)) {
            Native n = std::move(*had);
            had->window.reset();
            place(n, *it);
            next.push_back(std::move(n));
        } else if (std::optional<Native> made = make_native(*it, next)) {
            // A window is mapped in front of all others.
            m_stacking.insert(m_stacking.begin(), made->sdl_id);
            expect_focus(made->sdl_id);
            next.push_back(std::move(*made));
        }
    }
    std::reverse(next.begin(), next.end());
    // The focus moves on before the windows left over go, so that the
    // window system tells of the move as one change.
    if (focus().active) focus_active(active, next);
    for (const Native& gone : m_natives) {
        if (!gone.window) continue;
        if (focus().window == gone.sdl_id) focus().window = 0;
        std::erase(m_stacking, gone.sdl_id);
        focus().depart(gone.sdl_id);
    }
    m_natives = std::move(next);

    std::vector<Uint32> order;
    for (const Native& n : m_natives) order.push_back(n.sdl_id);
    if (order != m_stacking || m_restack_due) restack();
    return Presentation::windows;
}

void DesktopWindowsSession::started() {
    if (capture_held()) SDL_CaptureMouse(SDL_TRUE);
}

void DesktopWindowsSession::capture_mouse(bool capture) {
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

std::optional<DesktopWindowsSession::Native> DesktopWindowsSession::make_native(const TopWindow& t,
                                                                                const std::vector<Native>& behind) {
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    // Owned windows have no task-bar entry of their own, as on the platform.
    if (t.owner) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (t.popup)
        flags |= SDL_WINDOW_POPUP_MENU;
    else if (t.topmost)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const std::string title = cp1252_to_utf8(t.title);
    Native n;
    const int x = desktop().x + t.rect.left * scale(), y = desktop().y + t.rect.top * scale();
    const int w = t.rect.width() * scale(), h = t.rect.height() * scale();
    n.window.reset(SDL_CreateWindow(title.c_str(), x, y, w, h, flags));
    // A window system that has no popup menus or windows on top of others
    // still has plain windows.
    if (!n.window && (flags & (SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP)))
        n.window.reset(SDL_CreateWindow(title.c_str(), x, y, w, h,
                                        flags & ~Uint32(SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP)));
    if (!n.window) {
        say(std::string("cannot open a window: ") + SDL_GetError());
        return std::nullopt;
    }
    n.id = t.id;
    n.owner = t.owner;
    n.sdl_id = SDL_GetWindowID(n.window.get());
    n.rect = t.rect;
    n.title = t.title;
    n.popup = t.popup;
    for (const Native& o : behind)
        if (o.window && o.id == t.owner) SDL_SetWindowModalFor(n.window.get(), o.window.get());
    if (!t.owner && !t.popup) own_by_foreign_window(n.window.get());
    // The pixels go in before the window is shown, and are shown once
    // more when it is up (a hidden window shows nothing).
    show_pixels(n, t, std::span<const Rect>());
    SDL_ShowWindow(n.window.get());
    if (SDL_UpdateWindowSurface(n.window.get()) != 0) n.whole_due = true;
    return n;
}

void DesktopWindowsSession::place(Native& n, const TopWindow& t) {
    const bool resized = t.rect.width() != n.rect.width() || t.rect.height() != n.rect.height();
    if (resized) SDL_SetWindowSize(n.window.get(), t.rect.width() * scale(), t.rect.height() * scale());
    if (t.rect.left != n.rect.left || t.rect.top != n.rect.top) {
        const Point was{n.rect.left, n.rect.top};
        SDL_SetWindowPosition(n.window.get(), desktop().x + t.rect.left * scale(), desktop().y + t.rect.top * scale());
        // The move has been carried out (SDL waits for it): every mouse
        // event of this window that reached the program by now was meant
        // for the old place.
        SDL_PumpEvents();
        std::vector<SDL_Event> queued(static_cast<size_t>(
            std::max(0, SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP))));
        int mine = 0;
        if (!queued.empty()) {
            const int got = SDL_PeepEvents(queued.data(), static_cast<int>(queued.size()), SDL_PEEKEVENT,
                                           SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP);
            for (int i = 0; i < got; ++i) {
                const SDL_Event& e = queued[static_cast<size_t>(i)];
                const Uint32 id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
                if (id == n.sdl_id) ++mine;
            }
        }
        for (const Stale& s : n.stale) mine -= s.events;
        if (mine > 0) n.stale.push_back({mine, was});
    }
    n.rect = t.rect;
    n.owner = t.owner;
    n.popup = t.popup;
    // A resized window has a new, empty surface.
    if (resized) show_pixels(n, t, std::span<const Rect>());
    if (t.title != n.title) {
        SDL_SetWindowTitle(n.window.get(), cp1252_to_utf8(t.title).c_str());
        n.title = t.title;
    }
}

void DesktopWindowsSession::show_pixels(Native& n, const TopWindow& t, std::span<const Rect> rects) {
    if (!t.pixels) return;
    SDL_Surface* target = SDL_GetWindowSurface(n.window.get());
    if (!target) return;
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> source(view_of(*t.pixels), SDL_FreeSurface);
    if (!source) return;
    const Rect whole = t.pixels->bounds();
    const bool all = rects.empty();
    m_rects.clear();
    for (size_t i = 0; i < (all ? 1 : rects.size()); ++i) {
        SDL_Rect to;
        if (blit_in_blocks(*t.pixels, source.get(), all ? whole : rects[i], target, scale(), to)) m_rects.push_back(to);
    }
    if (m_rects.empty()) return;
    const int failed =
        all ? SDL_UpdateWindowSurface(n.window.get())
            : SDL_UpdateWindowSurfaceRects(n.window.get(), m_rects.data(), static_cast<int>(m_rects.size()));
    if (failed) n.whole_due = true;
}

void DesktopWindowsSession::present_window(const TopWindow& window, std::span<const Rect> dirty) {
    if (Native* n = native_by_id(window.id)) show_pixels(*n, window, dirty);
}

DesktopWindowsSession::~DesktopWindowsSession() {
    for (const Native& n : m_natives) {
        if (!n.window) continue;
        if (focus().window == n.sdl_id) focus().window = 0;
        focus().depart(n.sdl_id);
    }
    m_natives.clear();
}

void DesktopWindowsSession::restack() {
    m_stacking.clear();
    for (auto it = m_natives.rbegin(); it != m_natives.rend(); ++it) {
        SDL_RaiseWindow(it->window.get());
        // Raising asks a window manager to activate the window as well.
        expect_focus(it->sdl_id);
        m_stacking.insert(m_stacking.begin(), it->sdl_id);
    }
    m_restack_due = false;
}

void DesktopWindowsSession::focus_active(uint16_t active, std::vector<Native>& windows) {
    Native* target = nullptr;
    for (Native& n : windows)
        if (n.window && n.id == active && !n.popup) target = &n;
    for (Native& n : windows)
        if (!target && n.window && !n.popup) target = &n;
    if (target && focus().window != target->sdl_id) give_focus(target->window.get());
}

void DesktopWindowsSession::give_focus(SDL_Window* window) {
    if (focus().give(window)) m_focus_target = focus().window;
}

std::optional<Point> DesktopWindowsSession::to_screen(Uint32 sdl_id, int x, int y) {
    Native* n = native_by_sdl_id(sdl_id);
    if (!n) return std::nullopt;
    Point origin{n->rect.left, n->rect.top};
    if (!n->stale.empty()) {
        origin = n->stale.front().origin;
        if (--n->stale.front().events == 0) n->stale.pop_front();
    }
    return Point{origin.x + unscaled(x), origin.y + unscaled(y)};
}

void DesktopWindowsSession::desktop_window_event(DisplayHost& host, const SDL_WindowEvent& event) {
    Native* n = native_by_sdl_id(event.windowID);
    if (!n) return;
    switch (event.event) {
        // A window that the desktop gave another size has lost its surface:
        // the runtime presents everything again.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (event.data1 != n->rect.width() * scale() || event.data2 != n->rect.height() * scale())
                host.invalidate_screen();
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            n->whole_due = true;
            return;
        // A window manager that leaves the focus to the program offers it.
        case SDL_WINDOWEVENT_TAKE_FOCUS:
            SDL_SetWindowInputFocus(n->window.get());
            return;
        default:
            return;
    }
}

void DesktopWindowsSession::focus_gained(DisplayHost& host, Uint32 sdl_id) {
    const bool expected = expected_focus(sdl_id);
    // SDL lets go of the mouse capture when the focus moves.
    if (capture_held()) SDL_CaptureMouse(SDL_TRUE);
    const Native* n = native_by_sdl_id(sdl_id);
    if (!n || n->popup || expected) return;
    // The desktop chose this window, and may have raised it over the
    // program's own stacking. Told even when it is the active one already:
    // a disabled window (whose dialog is another program's) hands the
    // activation on.
    InputEvent in;
    in.kind = InputEvent::Kind::activate;
    in.window = n->id;
    host.deliver(in);
    if (m_natives.empty() || m_natives.front().sdl_id != sdl_id) m_restack_due = true;
}

void DesktopWindowsSession::after_events(bool) {
    for (Native& n : m_natives)
        if (n.window && n.whole_due) n.whole_due = SDL_UpdateWindowSurface(n.window.get()) != 0;
}

void DesktopWindowsSession::after_focus() {
    if (!m_restack_due) return;
    restack();
    if (focus().active) focus_active(m_active_window, m_natives);
}

}  // namespace rt
