#include "kernel/instance_lock.h"

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <string>

namespace rt {

namespace {

// How long a start waits for another start's gate: the gate is held only
// for the moment a start takes its lock, so a gate held longer is not one of
// ours, and a saver that hangs before its window protects nothing.
constexpr int GATE_TRIES = 50;
constexpr long GATE_PAUSE_NS = 10'000'000;

// Whether the open folder is one that no one but this user can put files
// in or take them from: the user's own, with no access for group or others.
bool private_folder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

int open_folder(const std::filesystem::path& dir) {
    return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder of the lock files, open, or -1 to run without the lock:
// $XDG_RUNTIME_DIR when it is private, else /tmp/brivel-UID, made private
// when it is missing. Another folder would not be found by the user's
// other savers, so one that is there but not private means no lock at all:
// whoever made it could otherwise end or hold up every saver of this user.
int lock_folder() {
    if (const std::optional<std::string> xdg = environment::value(environment::XDG_RUNTIME_DIR)) {
        const int fd = open_folder(*xdg);
        if (fd >= 0 && private_folder(fd)) return fd;
        if (fd >= 0) ::close(fd);
        say("XDG_RUNTIME_DIR '" + echo(*xdg) + "' is not a folder of yours closed to others; not used");
    }
    std::error_code ec;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path(ec) / ("brivel-" + std::to_string(::geteuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    const int fd = open_folder(dir);
    if (fd >= 0 && private_folder(fd)) return fd;
    if (fd >= 0) ::close(fd);
    say(echo(dir.string()) + " is not a folder of yours closed to others; running without the instance lock");
    return -1;
}

// A lock file of the folder, or -1: never through a link, never waiting
// on a FIFO, and only a plain file of this user's.
int open_lock(int dir, const std::string& name) {
    const int fd = ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool take_gate(int gate) {
    for (int i = 0; i < GATE_TRIES; ++i) {
        if (::flock(gate, LOCK_EX | LOCK_NB) == 0) return true;
        const timespec pause{0, GATE_PAUSE_NS};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// The files' name for the display: what could lead out of the folder or
// is no part of a plain name (a Wayland socket may be given as a path)
// becomes '_'.
std::string lock_name(std::string_view display) {
    std::string name = "saver@";
    for (const char c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == ':' || c == '_';
        name += plain ? c : '_';
    }
    return name;
}

}  // namespace

InstanceLock::InstanceLock(std::string_view display) {
    const int dir = lock_folder();
    if (dir < 0) return;  // nothing to lock: count this as the only instance
    const std::string base = lock_name(display);
    int gate = open_lock(dir, base + ".gate");
    m_fd = open_lock(dir, base + ".instance");
    ::close(dir);
    if (m_fd < 0) {
        if (gate >= 0) ::close(gate);
        return;
    }
    if (gate >= 0 && !take_gate(gate)) {
        ::close(gate);
        gate = -1;
    }
    // No one else holds it when it can be taken exclusively; it is kept
    // shared from then on either way.
    m_other_running = ::flock(m_fd, LOCK_EX | LOCK_NB) != 0;
    ::flock(m_fd, LOCK_SH | LOCK_NB);
    if (gate >= 0) {
        ::flock(gate, LOCK_UN);
        ::close(gate);
    }
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace rt
