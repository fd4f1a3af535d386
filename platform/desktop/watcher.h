// brivel-desktop watch: starts the chosen saver when the X session has been
// idle for the chosen delay, as the platform's desktop did.
//
// It waits on events only: the X connection (the server's screen-saver
// notifications, x_idle.h), the Windows directory (inotify: a settings file
// replaced or edited), the session bus (screensaver_bus.h) and a signalfd
// (the saver ended; SIGTERM, SIGINT or SIGHUP end the watcher, which then
// puts the server's own screen-saver settings back). One saver runs at a
// time, with "/s"; when it ends, the idle time is counted anew.
//
// A password-protected saver runs over the watcher's cover (cover.h). When
// it ends by a signal rather than by its own exit, the cover is raised and
// grabs the keyboard and the pointer at once, and the saver is started
// again (restart_pause.h says when); the cover lets go of the grabs when
// the new saver's window shows, and the saver takes them itself. A saver
// that exits takes the cover down.
//
// Exit codes: 0 after SIGTERM, SIGINT or SIGHUP; 255 without an X server;
// 1 when another watcher runs on the display, or the X server cannot
// serve (no MIT-SCREEN-SAVER extension, the connection lost).
#pragma once

#include <filesystem>
#include <ostream>

namespace rt::desktop {

inline constexpr int NO_X_SERVER = 255;

int run_watch(const std::filesystem::path& windir, std::ostream& err);

}  // namespace rt::desktop
