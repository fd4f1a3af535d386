#include "kernel/instance_lock.h"

#include "kernel/names.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rt {

namespace {

std::filesystem::path runtime_directory() {
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return dir;
    return std::filesystem::temp_directory_path() / ("brivel-" + std::to_string(getuid()));
}

int open_lock(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

InstanceLock::InstanceLock(std::string_view program_name) {
    std::filesystem::path dir = runtime_directory();
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) {
        std::filesystem::create_directories(dir, ec);
        ::chmod(dir.c_str(), 0700);
    }
    const std::string base = ascii_uppercase(program_name);
    const int gate = open_lock(dir / (base + ".gate"));
    m_fd = open_lock(dir / (base + ".instance"));
    if (m_fd < 0) {
        if (gate >= 0) ::close(gate);
        return;  // nothing to lock: count this as the only instance
    }
    if (gate >= 0) ::flock(gate, LOCK_EX);
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        // No one else holds it: keep it shared from now on.
        ::flock(m_fd, LOCK_SH);
    } else {
        m_other_running = true;
        ::flock(m_fd, LOCK_SH);
    }
    if (gate >= 0) {
        ::flock(gate, LOCK_UN);
        ::close(gate);
    }
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace rt
