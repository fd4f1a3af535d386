// A window that keeps coming over a cover (see rivalry.h).
#include "x11/rivalry.h"

#include "x11/error_trap.h"
#include "x11/foreign_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace rt::x11 {
namespace {

bool ours(std::span<const unsigned long> own, Window w) {
    return std::find(own.begin(), own.end(), w) != own.end();
}

bool shown(Display* d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The class and name of `window`, if it has either ("" else).
std::string own_label(Display* d, Window window) {
    std::string label;
    XClassHint hint{};
    if (XGetClassHint(d, window, &hint)) {
        if (hint.res_name || hint.res_class)
            label = std::string("WM_CLASS \"") + (hint.res_name ? hint.res_name : "") + "\", \"" +
                    (hint.res_class ? hint.res_class : "") + "\"";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    char* name = nullptr;
    if (XFetchName(d, window, &name) && name) {
        if (*name) label = "\"" + std::string(name) + "\"" + (label.empty() ? "" : ", " + label);
        XFree(name);
    }
    return label;
}

// The label of `window` or, depth first, of a window in it: a window
// manager's frames hold the program's window one or two levels down.
std::string label_within(Display* d, Window window, int depth) {
    std::string label = own_label(d, window);
    if (!label.empty() || depth == 0) return label;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &n)) return label;
    for (unsigned i = n; i-- > 0 && label.empty();) label = label_within(d, children[i], depth - 1);
    if (children) XFree(children);
    return label;
}

}  // namespace

Stacking stacking(Display* d, std::span<const unsigned long> own_given, unsigned long rival) {
    std::vector<unsigned long> own;
    for (const unsigned long w : own_given)
        if (w) own.push_back(w);
    Stacking s;
    if (own.empty()) return s;
    ErrorTrap trap(d);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
        // Nothing to be learnt: counted as in place, to do nothing.
        s.in_place = s.on_top = s.in_order = true;
        return s;
    }
    // From the top, the windows that count: ours, and those of others
    // that are shown (a window that is not shown covers nothing). Over
    // own[0], nothing; from it down, ours in order.
    bool above = false, reached = false;
    size_t next = 0;
    for (unsigned i = n; i-- > 0;) {
        const Window w = children[i];
        const bool mine = ours(own, w);
        if (!mine && !shown(d, w)) continue;
        if (w == own[0]) reached = true;
        if (!reached) {
            above = true;
            if (!mine && !s.over) s.over = w;
            if (w == rival) s.rival_over = true;
            continue;
        }
        if (w != own[next]) break;
        if (++next == own.size()) break;
    }
    if (children) XFree(children);
    s.in_order = next == own.size();
    s.on_top = !above;
    s.in_place = s.on_top && s.in_order;
    return s;
}

std::string window_label(Display* d, unsigned long window) {
    ErrorTrap trap(d);
    std::string label = label_within(d, window, 2);
    const std::string id = window_id_text(window);
    return label.empty() ? id : id + " (" + label + ")";
}

bool Rivalry::raise_over(unsigned long over, Clock::time_point now) {
    if (m_count == RAISES && now - m_raises[m_next] < SPAN) {
        // The oldest of the last RAISES is within the span: one too many.
        m_rival = over;
        return false;
    }
    m_raises[m_next] = now;
    m_next = (m_next + 1) % RAISES;
    if (m_count < RAISES) ++m_count;
    return true;
}

void Rivalry::end() {
    m_rival = 0;
    m_count = 0;
    m_next = 0;
}

}  // namespace rt::x11
