// Starting the watcher with the desktop session: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/brivel-desktop.desktop (~/.config/autostart
// when XDG_CONFIG_HOME is unset or not an absolute path), whose Exec line
// runs `EXECUTABLE watch`, the executable named by its absolute path and
// quoted as the desktop-entry rules ask.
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
int uninstall_autostart(std::ostream& out, std::ostream& err);

}  // namespace rt::desktop
