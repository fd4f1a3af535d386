// The lock that writers of profile files hold around a read-modify-write.
//
// It is an exclusive flock on the folder that holds the file. The folder
// and not the file: a write replaces the file by a rename, so a lock on
// the file would be held on an inode that is no longer the file, and the
// next writer would lock the new one at the same time. A folder is never
// replaced by a write, and a lock on it leaves no lock file behind. Every
// profile file of one folder shares the lock, which costs nothing: a hold
// lasts one read, one write and one rename.
//
// Taking the lock waits for as long as another holder has it. Holders are
// the platform's own writers, which hold it only for one change; the
// kernel drops it when a holder ends, even when it is killed.
#pragma once

#include <filesystem>

namespace rt {

class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& dir);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False when the folder could not be opened or locked.
    explicit operator bool() const { return m_fd >= 0; }
    // The folder, open for reading: for flushing it after a rename.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace rt
