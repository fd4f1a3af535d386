/*
 * Ties input, timers, painting and drawing together around the message loop. A look into the queue
 * polls the display, turns raw input into messages until one passes the filter, then falls back to
 * paints and timers; before it sleeps, it presents what has changed. Drawing reaches a top-level
 * window's surface through window_target, and surface_drawn marks the result for the compositor.
 * Pointers that travel in a message are held in a slot table, lent and returned around its
 * handling.
 */
#include "user/user.h"

#include "kernel/say.h"
#include "user/controls/controls.h"
#include "user/dialog_manager.h"
#include "user/help_window.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace rt {

User::User(Display& display, Module& module, Gdi& gdi) : m_display(display), m_module(module), m_gdi(gdi) {
    Point p = m_display.initial_cursor();
    // The display may report a start outside the screen; on a 640 wide one, x = 700 becomes 639.
    // The display must be at least one pixel each way, or the clamp has no valid range.
    m_input.cursor = {std::clamp(p.x, 0, m_display.width() - 1), std::clamp(p.y, 0, m_display.height() - 1)};
    m_gdi.set_window_surfaces(this);
    m_compositor.set_desktop(Gdi::to_pixel(m_gdi.sys_color(COLOR_BACKGROUND)));
    invalidate_screen();
    register_dialog_class(m_windows);
    register_control_classes(m_windows);
    register_help_class(m_windows);
    m_input.cursor_shape = LoadCursor(0, IDC_ARROW);
    update_cursor();
}

User::~User() {
    // GDI is only referenced here and outlives this object, so it must not keep a pointer to it.
    m_gdi.set_window_surfaces(nullptr);
}

LiveCounts User::live_counts() const {
    LiveCounts c;
    c.windows = m_windows.count();
    c.dcs = m_gdi.live_dcs();
    c.gdi_objects = m_gdi.live_objects();
    c.proc_instances = m_module.live_instances();
    c.timers = m_timers.count();
    c.hooks = m_msg_filters.count();
    return c;
}

namespace {
bool in_range(UINT message, UINT min, UINT max) {
    // 0, 0 means no filter. Otherwise both ends are included, and a range with min above max
    // matches nothing.
    return (min == 0 && max == 0) || (message >= min && message <= max);
}
}  // namespace

std::optional<MSG> User::take_paint(HWND filter) {
    for (const auto& [value, w] : m_windows.table()) {
        // Nothing is cleared here, so the same window is found again at each look until its update
        // area and pending frame are dealt with. A hidden window keeps its update area but gets no
        // message for it.
        if ((w->update.empty() && !w->frame_pending) || !m_windows.really_visible(*w)) continue;
        if (filter && w->hwnd != filter && !m_windows.is_descendant(filter, w->hwnd)) continue;
        MSG m{};
        m.hwnd = w->hwnd;
        m.message = WM_PAINT;
        return m;
    }
    return std::nullopt;
}

bool User::next_message(MSG& out, HWND filter, UINT min, UINT max, bool remove, bool wait) {
    for (;;) {
        // Checked on each pass and before the queue, so messages still waiting cannot hold up the
        // end of the run.
        if (m_end_code) {
            out = MSG{};
            out.message = WM_QUIT;
            out.wParam = WPARAM(*m_end_code);
            return true;
        }
        m_display.poll(*this);
        std::optional<QueuedMessage> queued = m_queue.take(filter, min, max, remove);
        while (!queued && process_raw_input()) queued = m_queue.take(filter, min, max, remove);
        std::optional<MSG> found;
        BYTE ch = 0;
        if (queued) {
            found = queued->msg;
            ch = queued->ch;
        } else if (in_range(WM_PAINT, min, max) && (found = take_paint(filter))) {
        } else if (in_range(WM_TIMER, min, max) && (found = m_timers.take_due(filter, now(), remove))) {
        }
        if (found) {
            out = *found;
            if (out.message == WM_PAINT || out.message == WM_TIMER) {
                out.time = DWORD(now());
                out.pt = {int16_t(m_input.cursor.x), int16_t(m_input.cursor.y)};
            }
            // A look that leaves the message in place must not change what GetMessagePos,
            // GetMessageTime and TranslateMessage refer to.
            if (remove) {
                m_input.last_msg = out;
                m_input.last_char = ch;
            }
            return true;
        }
        if (!wait) return false;
        flush();
        // Wait for the next timer the caller can take; others do not wake it.
        const std::optional<uint64_t> deadline =
            in_range(WM_TIMER, min, max) ? m_timers.next_due(filter) : std::optional<uint64_t>();
        // When no more input can come, end_run sets the exit code and the next pass returns
        // WM_QUIT.
        if (!m_display.wait(*this, deadline)) end_run(m_display.end_of_input());
    }
}

void User::end_run(const EndOfInput& end) {
    // Said at once, before the program unwinds, on a line of its own after
    // what the program wrote.
    std::cout.flush();
    rt::say(end.reason);
    m_end_code = end.exit_code;
}

LRESULT User::send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = m_windows.find(hwnd);
    if (!w || !w->proc) return 0;
    // A direct call, past the queue. The procedure may destroy the window, so `w` must not be used
    // after it.
    return w->proc(hwnd, msg, wParam, lParam);
}

void User::surface_changed(const Window& top, const Rect& surface_rect) {
    if (!top.visible()) return;
    // From surface to screen coordinates: (10, 5) on a window at (100, 50) marks from (110, 55).
    m_compositor.mark(surface_rect.offset(top.rect.left, top.rect.top));
}

namespace {
constexpr LPARAM FAR_TOKEN_BASE = 0x7E000000;  // far above any coordinate pair a program packs
}

LPARAM User::lend_pointer(const void* p) {
    if (!p) return 0;
    // The first free slot is reused, so a token must not be kept after its return: it may then
    // stand for another pointer.
    for (size_t i = 0; i < m_lent.size(); ++i)
        if (!m_lent[i]) {
            m_lent[i] = p;
            return FAR_TOKEN_BASE + LPARAM(i);
        }
    m_lent.push_back(p);
    return FAR_TOKEN_BASE + LPARAM(m_lent.size() - 1);
}

void User::return_pointer(LPARAM token) {
    const LPARAM slot = token - FAR_TOKEN_BASE;
    // Only empty slots at the end are dropped, so tokens still lent keep their index. With slots 0
    // and 1 lent, returning 0 leaves both in the table; returning 1 then removes both.
    if (token >= FAR_TOKEN_BASE && size_t(slot) < m_lent.size()) m_lent[size_t(slot)] = nullptr;
    while (!m_lent.empty() && !m_lent.back()) m_lent.pop_back();
}

void* User::far_pointer(LPARAM token) const {
    const LPARAM slot = token - FAR_TOKEN_BASE;
    if (token < FAR_TOKEN_BASE || size_t(slot) >= m_lent.size()) return nullptr;
    return const_cast<void*>(m_lent[size_t(slot)]);
}

FarPointer::FarPointer(User& rt, const void* p) : m_rt(rt), m_token(rt.lend_pointer(p)) {}
FarPointer::~FarPointer() {
    m_rt.return_pointer(m_token);
}

void User::flush() {
    m_display.capture_mouse(bool(m_activation.capture()));
    m_compositor.compose_and_present(m_windows, m_display, m_activation.active());
}

void User::invalidate_screen() {
    m_compositor.mark(screen_rect());
}

void User::screen_will_change() {
    m_compositor.unshare_screen(m_windows, m_display);
}

std::optional<DrawTarget> User::window_target(const DeviceContext& dc) {
    Window* w = m_windows.find(dc.window);
    if (!w) return std::nullopt;
    // A child has no surface of its own here: it draws on its top-level window's, so origin and
    // clip are in that surface's coordinates.
    Window* top = m_windows.top_level(*w);
    if (!top->surface) return std::nullopt;
    DrawTarget t;
    t.mapping = dc.mapping;
    t.canvas = top->surface.get();
    if (dc.whole_window) {
        // The window's own rectangle, frame included, within what its parent shows.
        const Rect r = m_windows.window_rect(*w).offset(-top->rect.left, -top->rect.top);
        t.origin = {r.left, r.top};
        t.clip = r;
        if (const Window* parent = w->is_child() ? m_windows.find(w->parent) : nullptr)
            t.clip = t.clip.intersect(m_windows.surface_clip(*parent));
    } else {
        t.origin = m_windows.surface_origin(*w);
        t.clip = m_windows.surface_clip(*w);
    }
    // Narrows the clip, never widens it, so a paint context cannot draw beyond what the window
    // shows.
    if (dc.paint) t.clip = t.clip.intersect(dc.paint_clip);
    t.top_level = top->hwnd;
    return t;
}

void User::surface_drawn(HWND top_level, const Rect& surface_rect) {
    // Looked up by handle, so a window that is gone by now is passed over.
    if (const Window* top = m_windows.find(top_level)) surface_changed(*top, surface_rect);
}

bool User::write_profile(const std::string& section, const std::string& key, const std::string& value) {
    return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), "control.ini") != 0;
}

}  // namespace rt
