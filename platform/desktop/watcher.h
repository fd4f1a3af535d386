// brivel-desktop watch: starts the chosen saver when the session has been
// idle for the chosen delay, as the platform's desktop did.
//
// The display is the one the runtime's program would use (watch_display.h):
// a Wayland compositor when WAYLAND_DISPLAY is set, else the X server of
// DISPLAY. The display counts the idle time (idle_source.h) and tells.
//
// It waits on events only: the display's connection (its idle notices),
// the Windows directory (inotify: a settings file replaced or edited), the
// session bus (screensaver_bus.h, on either display), the system bus
// (logind.h: the session's Lock, sleep) and a signalfd (the
// saver ended; SIGTERM, SIGINT or SIGHUP end the watcher, which then puts
// the X server's own screen-saver settings back, when they are still its
// own), and a deadline of the idle source's (the X server's settings read
// again: another program's `xset s off` holds the saver off, its other
// changes are put back; x_idle.h). One saver runs at a time, with "/s";
// when it ends, the idle time is counted anew.
//
// A lock asked for (the bus's Lock, the session's Lock, sleep coming)
// starts the saver protected whatever the settings say of protection and
// of the saver being on, and makes a saver running unprotected start again
// protected (saver_run.h); only a chosen SCRNSAVE.EXE is needed.
//
// Every saver runs inside a lock (saver_lock.h). On X11 it is the
// watcher's own (screen_lock.h): two black covers, the grabs, and a window
// of the lock's for the saver to draw in; the saver takes its input from
// the watcher over a channel (saver_process.h, kernel/lock_wire.h). On
// Wayland the saver takes the compositor's session lock itself and its
// input from the compositor; the compositor keeps the outputs covered
// between two savers (compositor_lock.h). On both the saver reports on the
// channel and answers its pings. Only a report of `unlocked`, or `closed`
// from a saver started unprotected, takes the lock down (lock_guesses.h);
// any other end keeps it and starts the saver again (restart_pause.h says
// when), with the wrong guesses so far, except a saver that refused the
// display before it was ready (saver_end.h): that one is said once and
// waits for the next idle. The saver's start is refused while the settings
// files are not the user's own. The watcher's end ends the lock and the
// saver with it. The running saver's bookkeeping is saver_run.h's, the
// Windows directory's watch windows_folder.h's; watcher.cpp is the loop.
//
// Exit codes: 0 after SIGTERM, SIGINT or SIGHUP; 255 without a display
// (neither variable set, or nothing answering at the one chosen); 1 when
// another watcher runs on the display, or the display cannot serve (an X
// server without MIT-SCREEN-SAVER, a compositor with neither
// ext-idle-notify-v1 nor org_kde_kwin_idle, or the connection lost for
// 5 s with no lock held: on Wayland, with no saver running).
#pragma once

#include <filesystem>
#include <ostream>

namespace rt::desktop {

inline constexpr int NO_DISPLAY = 255;

int run_watch(const std::filesystem::path& windir, std::ostream& err);

}  // namespace rt::desktop
