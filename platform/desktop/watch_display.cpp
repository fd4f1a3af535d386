// Choosing and opening the watcher's display (see watch_display.h).
#include "desktop/watch_display.h"

#include "desktop/compositor_lock.h"
#include "desktop/screen_lock.h"
#include "desktop/wayland_idle.h"
#include "desktop/x_idle.h"
#include "kernel/environment.h"

namespace rt::desktop {

// A compositor that refuses is the final answer: its failure is returned and the X server is not
// tried, even with DISPLAY set.
Result<WatchDisplay, IdleRefusal> open_watch_display() {
    WatchDisplay display;
    if (environment::is_set(environment::WAYLAND_DISPLAY)) {
        Result<std::unique_ptr<WaylandIdle>, IdleRefusal> idle = WaylandIdle::open();
        if (!idle) return idle.failure();
        display.idle = std::move(*idle);
        display.make_lock = [](WatchDisplay::Say, WatchDisplay::Input) { return std::make_unique<CompositorLock>(); };
        return display;
    }
    Result<std::unique_ptr<XIdle>, IdleRefusal> idle = XIdle::open();
    if (!idle) return idle.failure();
    // The name is copied before the move below, after which *idle holds a null pointer. The lambda
    // keeps its own copy, because the Watcher's constructor calls it once this function has
    // returned.
    std::string name = (*idle)->name();
    display.idle = std::move(*idle);
    display.make_lock = [name](WatchDisplay::Say say, WatchDisplay::Input input) {
        return std::make_unique<ScreenLock>(name, std::move(say), std::move(input));
    };
    return display;
}

}  // namespace rt::desktop
