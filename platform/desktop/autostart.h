// Starting the watcher with the desktop session: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/brivel-desktop.desktop (~/.config/autostart
// when XDG_CONFIG_HOME is unset or not an absolute path), whose Exec line
// runs `EXECUTABLE watch`, the executable named by its absolute path and
// quoted as the desktop-entry rules ask.
//
// The entry keeps NoDisplay=true: it is a service of the session, not a
// program to pick from a menu, and the autostart rules run an entry with
// NoDisplay all the same (only Hidden=true turns one off). The user sees
// and changes the saver through the "Screen Saver" menu entry instead.
//
// install_autostart also starts the watcher at once, when the session has
// a display and no watcher holds its lock yet (watch_lock.h): detached in
// a session of its own, its output to /dev/null, so that it outlives the
// command and its terminal.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace rt::desktop {

std::filesystem::path autostart_entry_path();

// The entry's text, or none when the path cannot be written on an Exec
// line (a line break in it).
std::optional<std::string> autostart_entry(const std::filesystem::path& executable);

// The commands: exit code 0, or 1 after one line on `err`.
int install_autostart(const std::filesystem::path& executable, std::ostream& out, std::ostream& err);
int start_watcher(const std::filesystem::path& executable, std::ostream& out, std::ostream& err);
int uninstall_autostart(std::ostream& out, std::ostream& err);

}  // namespace rt::desktop
