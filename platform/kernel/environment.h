// The one place where a program of the runtime reads its environment. Each
// variable it reads is named here, with what it means; the parts of the
// runtime ask for a variable by its name here and never call getenv
// themselves, so that what the environment can change is written down once.
//
// A value is read when it is asked for (the tests set variables between
// cases); a variable that is set to the empty string counts as unset.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt::environment {

// The window system's variables.
inline constexpr const char* X_DISPLAY = "DISPLAY";
inline constexpr const char* WAYLAND_DISPLAY = "WAYLAND_DISPLAY";
inline constexpr const char* XDG_RUNTIME_DIR = "XDG_RUNTIME_DIR";
inline constexpr const char* XDG_CONFIG_HOME = "XDG_CONFIG_HOME";
inline constexpr const char* HOME = "HOME";
// The video driver SDL is to use, which the SDL display leaves to SDL.
inline constexpr const char* SDL_VIDEO_DRIVER = "SDL_VIDEODRIVER";
// The window a locker gives a saver to draw in (a decimal or 0x number).
inline constexpr const char* SAVER_WINDOW = "XSCREENSAVER_WINDOW";
// The session bus's address, which SDL's D-Bus library reads; when it is
// unset, the library looks for the user's bus in XDG_RUNTIME_DIR and
// otherwise starts a bus of its own for the X display.
inline constexpr const char* SESSION_BUS = "DBUS_SESSION_BUS_ADDRESS";
// The session logind gave the login (the watcher's session, when logind
// cannot tell it by the process).
inline constexpr const char* XDG_SESSION_ID = "XDG_SESSION_ID";
// The Compose table Xlib's input method reads in place of the locale's.
inline constexpr const char* COMPOSE_FILE = "XCOMPOSEFILE";

// The runtime's own: "sdl", "wayland" or "headless".
inline constexpr const char* DISPLAY_CHOICE = "BRIVEL_DISPLAY";
// The headless display's screen ("WxH"), its monitors, and its script.
inline constexpr const char* SCREEN = "BRIVEL_SCREEN";
inline constexpr const char* MONITORS = "BRIVEL_MONITORS";
inline constexpr const char* SCRIPT = "BRIVEL_SCRIPT";
// The shared frame of a preview (display/miniature/preview_frame.h), by
// descriptor number: the program runs on a screen in memory of the frame's
// size and shows it reduced there, whatever BRIVEL_DISPLAY says.
inline constexpr const char* PREVIEW_FD = "BRIVEL_PREVIEW_FD";
// The window that a program's unowned windows are transient for.
inline constexpr const char* OWNER_WINDOW = "BRIVEL_OWNER_WINDOW";
// The folder of the profiles (win.ini, system.ini, control.ini).
inline constexpr const char* WINDOWS_DIR = "BRIVEL_WINDIR";
// The interface's scale: how many screen pixels a pixel of the runtime's
// windows takes on a side, 1 to 4 (display/ui_scale.h).
inline constexpr const char* SCALE = "BRIVEL_SCALE";
// A test hook: the help engine fails as if its file could not be read.
inline constexpr const char* HELP_FAILS = "BRIVEL_HELP_FAILS";

// The value of `name`, when it is set and not empty.
std::optional<std::string> value(const char* name);
// The value of `name` when it is set, even to the empty string (for a
// variable whose empty value is a mistake to report).
std::optional<std::string> raw(const char* name);
bool is_set(const char* name);

// Takes `name` out of the process's environment, so that no program this
// one starts inherits it (the locker's socket and counts).
void remove(const char* name);
// Sets `name` in the process's environment, for this program and those it
// starts.
void set(const char* name, const std::string& value);

}  // namespace rt::environment
