// A display built as a module of its own, loaded only when it is chosen,
// so that a program on another display never maps the libraries it brings
// (the SDL display: SDL and the sound, X11 and codec libraries it links).
//
// The module exports one C function, DISPLAY_MODULE_ENTRY, of type
// OpenDisplayModule: it opens the display as the display's own open
// function does (for a program that runs as the display's saver, or not)
// and hands it over (null, after one line on stderr, when
// it cannot be opened). The module resolves the runtime's own code (the
// display's base, the canvases, the kernel) against the program that
// loads it, which exports it; it is never unloaded, as the display it made
// runs its code to the end.
#pragma once

namespace rt {

class Display;

using OpenDisplayModule = Display* (*)(bool saver);

inline constexpr const char* DISPLAY_MODULE_ENTRY = "brivel_open_display_module";

}  // namespace rt
