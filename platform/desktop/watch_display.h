// The display the watcher watches, chosen as the runtime's program chooses
// its own: a Wayland compositor when WAYLAND_DISPLAY is set (even with
// DISPLAY set too, as it is beside Xwayland), else the X server of
// DISPLAY (which says so when DISPLAY is not set either). Each comes with
// its idle count (idle_source.h) and the kind of lock the watcher holds
// around the saver there (saver_lock.h): on X11 the watcher's own covers
// and grabs (screen_lock.h), on Wayland the saver's session lock
// (compositor_lock.h).
#pragma once

#include "desktop/idle_source.h"
#include "desktop/saver_lock.h"
#include "kernel/lock_wire.h"
#include "kernel/result.h"

#include <functional>
#include <memory>
#include <string>

namespace rt::desktop {

struct WatchDisplay {
    using Say = std::function<void(const std::string&)>;
    using Input = std::function<void(const lock::InputMessage&)>;

    std::unique_ptr<IdleSource> idle;
    // Makes the lock; `say` takes its lines, `input` what it forwards to
    // the saver.
    std::function<std::unique_ptr<SaverLock>(Say say, Input input)> make_lock;
};

// The display of the environment, or why it cannot be watched.
Result<WatchDisplay, IdleRefusal> open_watch_display();

}  // namespace rt::desktop
