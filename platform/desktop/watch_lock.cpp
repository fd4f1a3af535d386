// The watcher's lock (see watch_lock.h).
#include "desktop/watch_lock.h"

#include "kernel/environment.h"
#include "kernel/say.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace rt::desktop {

namespace {

// Judges the open descriptor and not a path, so that the folder checked is the very one the lock
// file is then opened in. Mode 0700 passes; 0750 fails, since 0750 & 077 leaves 050.
bool private_folder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

UniqueFd open_private_folder(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd && !private_folder(fd.get())) fd.reset();
    return fd;
}

// An XDG_RUNTIME_DIR that is set but fails the check is passed over like an unset one, and the
// folder under the temporary directory is tried next.
UniqueFd lock_folder() {
    if (const auto xdg = environment::value(environment::XDG_RUNTIME_DIR))
        if (UniqueFd fd = open_private_folder(*xdg)) return fd;
    std::error_code ec;
    const std::string dir =
        (std::filesystem::temp_directory_path(ec) / ("brivel-" + std::to_string(::geteuid()))).string();
    ::mkdir(dir.c_str(), 0700);
    // The result of mkdir is not looked at: a folder that already exists makes it fail with
    // EEXIST, and the check made here decides in either case.
    return open_private_folder(dir);
}

// The display as a file name: the screen number does not count (one
// watcher serves the display), and only plain characters remain.
std::string lock_name(const std::string& display) {
    // ":0" and ":0.1" both become "_0", and "localhost:10.0" becomes "localhost_10". The dot is
    // looked for only after the last colon, so the dots of a host name stay.
    std::string name = display;
    if (const size_t colon = name.rfind(':'); colon != std::string::npos)
        if (const size_t dot = name.find('.', colon); dot != std::string::npos) name.erase(dot);
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            c = '_';
    return "brivel-desktop-watch-" + name + ".lock";
}

}  // namespace

WatchLock::WatchLock(const std::string& display, std::ostream& err) {
    const UniqueFd dir = lock_folder();
    if (dir) {
        m_fd = UniqueFd(::openat(dir.get(), lock_name(display).c_str(),
                                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        struct stat st {};
        if (m_fd && (::fstat(m_fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) m_fd.reset();
    }
    if (!m_fd) {
        rt::say(err, "no private runtime folder for the watcher's lock; a second watcher is not kept out");
        return;
    }
    if (::flock(m_fd.get(), LOCK_EX | LOCK_NB) == 0) {
        m_result = HELD;
    } else {
        // errno is read before reset() closes the descriptor, since closing may change it.
        m_result = errno == EWOULDBLOCK ? TAKEN_BY_OTHER : UNAVAILABLE;
        m_fd.reset();
    }
}

}  // namespace rt::desktop
