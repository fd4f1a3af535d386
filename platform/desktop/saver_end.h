// What the watcher does when the saver of a lock ends, by how it ended.
//
// A saver ended on purpose (it opened the desk, or the watcher ended it),
// or one that ends with no lock up, asks for nothing. A saver that ends
// with CANNOT_LOCK (the saver shell's exit code for a display that cannot
// hold the screen locked: a protected saver on a compositor without the
// session lock, or on an X server inside a Wayland compositor) before it
// said `ready` refused the display: starting it again would only refuse
// again, so the lock goes and it waits for the next idle. Every other end
// (any other exit code, a signal, that code after `ready`) keeps the lock
// and starts the saver again.
#pragma once

#include "desktop/launcher.h"

namespace rt::desktop {

inline constexpr int CANNOT_LOCK = 4;

enum class AfterSaver { nothing, restart, refused };

inline AfterSaver after_saver_end(const ProgramEnd& end, bool was_ready, bool ended_on_purpose, bool locked) {
    if (ended_on_purpose || !locked) return AfterSaver::nothing;
    if (!was_ready && end.how == ProgramEnd::How::exited && end.code == CANNOT_LOCK) return AfterSaver::refused;
    return AfterSaver::restart;
}

}  // namespace rt::desktop
