// One watcher per X display: a lock file in the user's runtime folder,
// named after the display, held with flock for as long as the watcher
// runs. The kernel drops it when the watcher ends, even by a crash, so a
// stale file never keeps a new watcher out.
//
// The folder is the one the saver keeps its own lock in: $XDG_RUNTIME_DIR,
// else /tmp/brivel-UID, either only when it is the user's own with no
// access for group or others, since a lock that another user could take
// would keep this user's watcher from starting. Without such a folder the
// watcher runs without the lock and says so.
#pragma once

#include "desktop/unique_fd.h"

#include <ostream>
#include <string>

namespace rt::desktop {

class WatchLock {
public:
    enum Result { HELD, TAKEN_BY_OTHER, UNAVAILABLE };

    // Tries to take the lock of `display` (":0"); says on `err` why it
    // cannot be had when it is UNAVAILABLE.
    WatchLock(const std::string& display, std::ostream& err);
    Result result() const { return m_result; }

private:
    UniqueFd m_fd;
    Result m_result = UNAVAILABLE;
};

}  // namespace rt::desktop
