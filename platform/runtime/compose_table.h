// Xlib's Compose table while the display opens.
//
// SDL's X11 driver opens an input method as it starts, and Xlib's own
// method then reads the locale's whole Compose table (en_US.UTF-8's, which
// C.UTF-8 shares, is half a megabyte: about 5 ms of a saver's start of
// 30). A saver covering the screen composes nothing: while its guard holds
// the keyboard, it reads the keys itself (display/keys/x_keys.h), and a
// key typed through SDL gives the same characters without the table. Such
// a program opens its display with an empty table (XCOMPOSEFILE naming an
// empty file); every other program, the configure dialog's edit controls
// among them, keeps the user's table and its dead keys.
#pragma once

#include <optional>
#include <string>

namespace rt {

class ComposeTableLeftOut {
public:
    // While this object lives, a program that covers the screen
    // (`covering`) has XCOMPOSEFILE name an empty file; otherwise it
    // changes nothing.
    explicit ComposeTableLeftOut(bool covering);
    // The variable is as it was again: programs this one starts, and its
    // own later reads, see the user's choice.
    ~ComposeTableLeftOut();
    ComposeTableLeftOut(const ComposeTableLeftOut&) = delete;
    ComposeTableLeftOut& operator=(const ComposeTableLeftOut&) = delete;

private:
    bool m_changed = false;
    std::optional<std::string> m_before;
};

}  // namespace rt
