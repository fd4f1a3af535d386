// Whether another screen saver runs on the same display.
//
// Every saver holds a shared lock on one file in the user's runtime
// directory for as long as it runs; the file is named after the display,
// not the program, so that savers of every module find one another. The
// kernel drops the lock when the process ends, even by a crash. A starting
// saver learns whether any other holds it by trying, under a short
// exclusive gate lock, to take the lock exclusively.
//
// The files lie in a folder that only the user can change: $XDG_RUNTIME_DIR,
// or /tmp/brivel-UID, either one only when it is the user's own with no
// access for group or others. A lock that another user could hold would let
// that user end every saver of this one at its start, or hold it up before
// its window; so without such a folder the program runs without the lock,
// saying so on stderr, and the gate is waited for only a moment.
#pragma once

#include <string_view>

namespace rt {

class InstanceLock {
public:
    // `display`: the display's name (Display::display_name).
    explicit InstanceLock(std::string_view display);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool other_running() const { return m_other_running; }

private:
    int m_fd = -1;
    bool m_other_running = false;
};

}  // namespace rt
