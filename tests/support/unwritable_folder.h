// A folder that the test process cannot write into, for as long as it
// lives: its mode, and for root (whom modes do not stop) the file system's
// immutable attribute.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

namespace test_support {

// Sets or clears a folder's immutable attribute; false where the file
// system or the process's rights do not allow it.
inline bool set_immutable(const std::filesystem::path& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

class UnwritableFolder {
public:
    explicit UnwritableFolder(std::filesystem::path dir) : m_dir(std::move(dir)) {
        ::chmod(m_dir.c_str(), 0555);
        const std::filesystem::path probe = m_dir / "probe";
        int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0) {
            m_ok = true;
            return;
        }
        ::close(fd);
        ::unlink(probe.c_str());
        m_ok = set_immutable(m_dir, true);
    }
    ~UnwritableFolder() {
        set_immutable(m_dir, false);
        ::chmod(m_dir.c_str(), 0700);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    // Whether the folder could be made unwritable.
    bool ok() const { return m_ok; }

private:
    std::filesystem::path m_dir;
    bool m_ok = false;
};

}  // namespace test_support
