#include "runtime/open_display.h"

#include "display/headless/headless_display.h"
#include "display/miniature/miniature_display.h"
#include "display/sdl/sdl_display.h"
#if BRIVEL_WAYLAND
#include "display/wayland/wayland_display.h"
#endif

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <string>

namespace rt {
namespace {

// Without a choice: the Wayland display wherever a compositor is named,
// even with an X server of its alongside (the X11 grabs do not hold
// against the compositor's own programs), and SDL otherwise.
std::string default_display() {
    if (environment::is_set(environment::WAYLAND_DISPLAY)) return "wayland";
    return "sdl";
}

}  // namespace

std::unique_ptr<Display> open_display() {
    // A preview runs on its shower's frame, whatever display it shows on.
    if (environment::is_set(environment::PREVIEW_FD)) return open_miniature_display();
    const std::string name = environment::value(environment::DISPLAY_CHOICE).value_or(default_display());
    if (name == "sdl") return open_sdl_display();
    if (name == "headless") return open_headless_display();
    if (name == "wayland") {
#if BRIVEL_WAYLAND
        return open_wayland_display();
#else
        say("no display available (this program was built without Wayland); set BRIVEL_DISPLAY=headless to run "
            "without one");
        return nullptr;
#endif
    }
    say("BRIVEL_DISPLAY must be \"sdl\", \"wayland\" or \"headless\", not \"" + echo(name) + "\"");
    return nullptr;
}

}  // namespace rt
