// brivel-desktop lock: asks the running watcher to lock the screen now,
// with the saver's password whatever the settings say (its Lock on the
// session bus, screensaver_bus.h), and waits for its answer.
//
// Exit codes: 0 once the watcher has the lock up and its protected saver
// shows; 1 when no watcher answers on the session bus (nothing offers the
// service, or there is no session bus), or the watcher could not lock
// (no saver chosen, the lock gone before its saver showed, no answer
// within 10 s): then one line on `err` says why.
#pragma once

#include <ostream>

namespace rt::desktop {

int lock_screen(std::ostream& err);

}  // namespace rt::desktop
