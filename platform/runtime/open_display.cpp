/*
 * Opens the display that the environment names, matching the name exactly; an unknown name is
 * reported and gives null.
 */
#include "runtime/open_display.h"

#include "display/headless/headless_display.h"
#include "display/sdl/sdl_display.h"

#include "kernel/echo.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace rt {

std::unique_ptr<Display> open_display() {
    const char* choice = std::getenv("BRIVEL_DISPLAY");
    // An empty variable counts as unset, so it also selects "sdl".
    const std::string_view name = choice && *choice ? choice : "sdl";
    if (name == "sdl") return open_sdl_display();
    if (name == "headless") return open_headless_display();
    std::fprintf(stderr, "brivel: BRIVEL_DISPLAY must be \"sdl\" or \"headless\", not \"%s\"\n", echo(name).c_str());
    return nullptr;
}

}  // namespace rt
