// Choosing and opening the watcher's display (see watch_display.h).
#include "desktop/watch_display.h"

#include "desktop/compositor_lock.h"
#include "desktop/screen_lock.h"
#include "desktop/wayland_idle.h"
#include "desktop/x_idle.h"
#include "kernel/environment.h"

namespace rt::desktop {

DisplayKind choose_display(bool wayland_display_set, bool x_display_set) {
    if (wayland_display_set) return DisplayKind::wayland;
    return x_display_set ? DisplayKind::x11 : DisplayKind::none;
}

Result<WatchDisplay, IdleRefusal> open_watch_display() {
    WatchDisplay display;
    switch (choose_display(environment::is_set(environment::WAYLAND_DISPLAY),
                           environment::is_set(environment::X_DISPLAY))) {
        case DisplayKind::none:
            return IdleRefusal{"no display to watch (neither WAYLAND_DISPLAY nor DISPLAY is set)", true};
        case DisplayKind::wayland: {
            Result<std::unique_ptr<WaylandIdle>, IdleRefusal> idle = WaylandIdle::open();
            if (!idle) return idle.failure();
            display.idle = std::move(*idle);
            display.make_lock = [](WatchDisplay::Say, WatchDisplay::Input) {
                return std::make_unique<CompositorLock>();
            };
            return display;
        }
        case DisplayKind::x11: {
            Result<std::unique_ptr<XIdle>, IdleRefusal> idle = XIdle::open();
            if (!idle) return idle.failure();
            std::string name = (*idle)->name();
            display.idle = std::move(*idle);
            display.make_lock = [name](WatchDisplay::Say say, WatchDisplay::Input input) {
                return std::make_unique<ScreenLock>(name, std::move(say), std::move(input));
            };
            return display;
        }
    }
    return IdleRefusal{"no display to watch", true};
}

}  // namespace rt::desktop
