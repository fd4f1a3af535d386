// brivel-desktop: what the system's desktop settings do for screen savers.
//
//   brivel-desktop list [DIR]          the savers in DIR, by name, sorted
//   brivel-desktop info FILE           a module's identity
//   brivel-desktop test NAME [DIR]     starts the saver NAME with "/s"
//   brivel-desktop setup NAME [DIR]    starts the saver NAME with "/c"
//   brivel-desktop settings [DIR]      the screen-saver settings dialog
//   brivel-desktop watch               starts the chosen saver when the
//                                      session is idle (watcher.h)
//   brivel-desktop lock                the running watcher locks the screen
//                                      now (lock_command.h)
//   brivel-desktop install             starts the watcher with the session,
//                                      and now when none runs
//   brivel-desktop uninstall           no longer (autostart.h)
//   brivel-desktop --version           "brivel-desktop VERSION"
//
// DIR is the saver folder that the command is handed (`home`: the installed
// savers' folder, or the folder of the executable in the build) unless given. test
// and setup replace the command by the saver, with the same environment,
// so that the saver's exit code is the command's. A file that is not a
// module gives one line on stderr and exit code 1; a wrong command line
// gives the usage line and exit code 2.
//
// The settings dialog is a program of the runtime that the executable
// brings (settings/run_settings.h) and hands in as `settings`; without it
// the command says that it has none.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace rt::desktop {

constexpr int USAGE_ERROR = 2;

// Runs the settings dialog on the savers of a folder; its exit code.
using SettingsEntry = int (*)(const std::filesystem::path& dir, std::ostream& err);

// `args` are the words after the command's name; `home` is the default
// saver folder. Returns the exit code; does not return when a saver is
// started.
int run_desktop(const std::vector<std::string>& args, const std::filesystem::path& home, std::ostream& out,
                std::ostream& err, SettingsEntry settings = nullptr);

}  // namespace rt::desktop
