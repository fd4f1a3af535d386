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
// Every saver runs inside the watcher's lock (screen_lock.h): two black
// covers, the grabs, and a window of the lock's for the saver to draw in;
// the saver takes its input from the watcher over a channel
// (saver_process.h, kernel/lock_wire.h) and reports on it. Only a report
// of `unlocked`, or `closed` from a saver started unprotected, takes the
// lock down (lock_guesses.h); any other end keeps it and starts the saver
// again (restart_pause.h says when), with the wrong guesses so far. The
// saver's start is refused while the settings files are not the user's
// own. The watcher's end ends the lock and the saver with it.
//
// Exit codes: 0 after SIGTERM, SIGINT or SIGHUP; 255 without an X server;
// 1 when another watcher runs on the display, or the X server cannot
// serve (no MIT-SCREEN-SAVER extension, the connection lost for 5 s with
// no lock held).
#pragma once

#include <filesystem>
#include <ostream>

namespace rt::desktop {

inline constexpr int NO_X_SERVER = 255;

int run_watch(const std::filesystem::path& windir, std::ostream& err);

}  // namespace rt::desktop
