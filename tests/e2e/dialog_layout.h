// Where a headless run of the program puts its dialogs and their controls
// (its dumps, see docs/headless.md), and where the X server shows windows,
// in one kind of box, so that the end-to-end tests compare the two.
#pragma once

#include "e2e/image.h"
#include "e2e/x11_screenshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>

namespace e2e {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    int cx() const { return (left + right) / 2; }
    int cy() const { return (top + bottom) / 2; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Box moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // At n times its place and size (the interface's scale).
    Box times(int n) const { return {left * n, top * n, right * n, bottom * n}; }
    friend bool operator==(const Box&, const Box&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "]";
}

// A dump's rectangle, and a window on the X screen.
inline Box box_of(const nlohmann::json& rect) {
    return {rect.at(0).get<int>(), rect.at(1).get<int>(), rect.at(2).get<int>(), rect.at(3).get<int>()};
}

inline Box box_of(const XWindowInfo& w) {
    return {w.x, w.y, w.x + w.width, w.y + w.height};
}

// A top-level window of a dump by its caption, and one of its controls by
// its id; an empty box (after a failure) when there is none.
inline Box window_box(const nlohmann::json& dump, const std::string& caption) {
    for (const nlohmann::json& w : dump.at("windows"))
        if (w.at("text") == caption) return box_of(w.at("rect"));
    ADD_FAILURE() << "no window \"" << caption << "\" in the dump";
    return {};
}

inline Box control_box(const nlohmann::json& dump, const std::string& caption, int id) {
    for (const nlohmann::json& w : dump.at("windows"))
        if (w.at("text") == caption)
            for (const nlohmann::json& c : w.at("children"))
                if (c.at("id") == id) return box_of(c.at("rect"));
    ADD_FAILURE() << "no control " << id << " in \"" << caption << "\"";
    return {};
}

// What the program shows with the configure dialog up, and with the
// change-password dialog opened over it: the dumps and the screens of a
// headless run of "/c" on a screen of `width` by `height`; empty, after a
// failure, when the run did not go as it should.
struct Layout {
    nlohmann::json configure;
    nlohmann::json change;
    Image configure_screen;
    Image change_screen;
};
std::optional<Layout> headless_configure_layout(int width, int height);

}  // namespace e2e
