#include "runtime/open_display.h"

#include "display/headless/headless_display.h"
#include "display/miniature/miniature_display.h"
#include "display/sdl/sdl_display.h"

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <string>

namespace rt {

std::unique_ptr<Display> open_display() {
    // A preview runs on its shower's frame, whatever display it shows on.
    if (environment::is_set(environment::PREVIEW_FD)) return open_miniature_display();
    const std::string name = environment::value(environment::DISPLAY_CHOICE).value_or("sdl");
    if (name == "sdl") return open_sdl_display();
    if (name == "headless") return open_headless_display();
    say("BRIVEL_DISPLAY must be \"sdl\" or \"headless\", not \"" + echo(name) + "\"");
    return nullptr;
}

}  // namespace rt
