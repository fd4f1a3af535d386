// The folder lock of the profile writers: an flock on the folder's
// descriptor. See profile_lock.h.
#include "kernel/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace rt {

FolderLock::FolderLock(const std::filesystem::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FolderLock::~FolderLock() {
    // Closing the last descriptor of the open folder drops the lock.
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace rt
