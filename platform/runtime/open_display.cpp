#include "runtime/open_display.h"

#include "display/headless/headless_display.h"
#include "display/miniature/miniature_display.h"
#include "display/display_module.h"
#if BRIVEL_WAYLAND
#include "display/wayland/wayland_display.h"
#endif

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <dlfcn.h>

#include <string>

namespace rt {

// Defined in display/sdl/sdl_display.cpp; null unless the program links it.
[[gnu::weak]] std::unique_ptr<Display> open_sdl_display(bool saver);

namespace {

// Without a choice: the Wayland display wherever a compositor is named,
// even with an X server of its alongside (the X11 grabs do not hold
// against the compositor's own programs), and SDL otherwise.
std::string default_display() {
    if (environment::is_set(environment::WAYLAND_DISPLAY)) return "wayland";
    return "sdl";
}

// The SDL display, from its module (display/display_module.h), found in
// the program's library path (the build folder, which every program of the
// runtime has in its run path); or the one the program links itself (a
// test of the SDL display's parts), which the module would copy.
constexpr const char* SDL_DISPLAY_MODULE = "brivel-sdl-display.so";

std::unique_ptr<Display> load_sdl_display(bool saver) {
    if (open_sdl_display) return open_sdl_display(saver);
    void* module = dlopen(SDL_DISPLAY_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        say(std::string("cannot load the SDL display: ") + dlerror());
        return nullptr;
    }
    auto open = reinterpret_cast<OpenDisplayModule>(dlsym(module, DISPLAY_MODULE_ENTRY));
    if (!open) {
        say(std::string("cannot load the SDL display: ") + dlerror());
        return nullptr;
    }
    return std::unique_ptr<Display>(open(saver));
}

}  // namespace

std::unique_ptr<Display> open_display(bool saver) {
    // A preview runs on its shower's frame, whatever display it shows on.
    if (environment::is_set(environment::PREVIEW_FD)) return open_miniature_display();
    const std::string name = environment::value(environment::DISPLAY_CHOICE).value_or(default_display());
    if (name == "sdl") return load_sdl_display(saver);
    if (name == "headless") return open_headless_display(saver);
    if (name == "wayland") {
#if BRIVEL_WAYLAND
        return open_wayland_display(saver);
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
