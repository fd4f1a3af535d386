// The SDL display as a module (display/display_module.h): its one entry.
#include "display/display_module.h"
#include "display/sdl/sdl_display.h"

extern "C" [[gnu::visibility("default")]] rt::Display* brivel_open_display_module(bool saver) {
    return rt::open_sdl_display(saver).release();
}
