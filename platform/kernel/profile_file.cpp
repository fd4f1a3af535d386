// Reading a profile file whole, and changing it under the folder's lock
// by an atomic replacement: temporary file, fsync, rename, fsync of the
// folder. See profile_file.h.
#include "kernel/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "kernel/profile_lock.h"
#include "kernel/say.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// Closes the descriptor it holds when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    // Closes now, reporting whether the close succeeded.
    bool close() {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Removes the temporary file unless the rename has taken it away.
class TempFile {
public:
    explicit TempFile(std::string path) : m_path(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }
    const std::string& path() const { return m_path; }
    void release() { m_path.clear(); }

private:
    std::string m_path;
};

// Records why a step failed, when the caller asked; always false.
bool fail(ProfileFailure* failure, const fs::path& where, std::string reason) {
    if (failure) *failure = {where, std::move(reason)};
    return false;
}

bool fail(ProfileFailure* failure, const fs::path& where, int error) {
    return fail(failure, where, std::strerror(error));
}

// What a file that is not a regular one is, in the words the system uses
// for a folder where a file was expected.
std::string not_regular(mode_t mode) {
    return S_ISDIR(mode) ? std::strerror(EISDIR) : "not a regular file";
}

// errno is set when it fails. A write that takes nothing of a text that is
// not empty has not said why; the disk is the likely cause.
bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the folder and any missing folders above it, each with mode 0700.
// False, with errno set, when something that is no folder stands in the
// way or a folder cannot be made.
bool make_folders(const fs::path& dir) {
    std::error_code ec;
    if (dir.empty() || fs::is_directory(dir, ec)) return true;
    if (!make_folders(dir.parent_path())) return false;
    if (::mkdir(dir.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    if (fs::is_directory(dir, ec)) return true;  // another process made it meanwhile
    errno = ENOTDIR;                             // a file stands where the folder should
    return false;
}

// The temporary files of a change are named ".NAME.writing-XXXXXX", XXXXXX
// being the six letters and digits that mkostemp picks.
constexpr std::string_view TEMP_INFIX = ".writing-";
constexpr std::size_t TEMP_RANDOM = 6;

std::string temp_prefix(const fs::path& target) {
    return "." + target.filename().string() + std::string(TEMP_INFIX);
}

// Removes the temporary files that writers of this file left when they
// were killed in the middle of a change. Only a holder of the folder's
// lock makes temporary files, so under the lock every one is stale.
void remove_stale_temporaries(const fs::path& dir, const fs::path& target) {
    const std::string prefix = temp_prefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + TEMP_RANDOM || name.compare(0, prefix.size(), prefix) != 0) continue;
        bool random = std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
        if (random && it->is_regular_file(ec) && !it->is_symlink(ec)) ::unlink(it->path().c_str());
    }
}

// The file a write must replace: the target of a symbolic link, else the
// path itself.
fs::path write_target(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path target = fs::canonical(path, ec);
        if (!ec) return target;
    }
    return path;
}

fs::path folder_of(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

bool folder_exists(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir, ec);
}

// Says on stderr, in one line, that others than its owner may write the
// folder, and so could put a file of their own in the place of the one
// being written. Said at each private write: a user's action makes one.
void warn_if_others_may_write(const FolderLock& lock, const fs::path& dir, const fs::path& target) {
    struct stat st {};
    if (::fstat(lock.fd(), &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return;
    say(dir.string() + " can be written by group or others, who could replace " + target.filename().string() +
        "; make it 0700");
}

// Writes the text to a temporary file and renames it over the target. The
// caller holds the folder's lock. Every step that can fail is checked, the
// closing of the file too, so that a full disk is never taken for a
// written file.
bool write_locked(const FolderLock& lock, const fs::path& dir, const fs::path& target, std::string_view text,
                  ProfileWrite how, ProfileFailure* failure) {
    remove_stale_temporaries(dir, target);
    if (how.make_private) warn_if_others_may_write(lock, dir, target);

    struct stat old {};
    bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) return fail(failure, target, not_regular(old.st_mode));

    std::string pattern = (dir / (temp_prefix(target) + std::string(TEMP_RANDOM, 'X'))).string();
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));  // mode 0600
    if (fd.get() < 0) return fail(failure, dir, errno);
    TempFile temp(pattern);

    if (!write_all(fd.get(), text)) return fail(failure, dir, errno);
    if (replacing) {
        // The owner first: a change of owner clears the set-id bits.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(fd.get(), old.st_uid, old.st_gid);  // only a privileged process may
        // A private file stays 0600, as mkostemp made it.
        if (!how.make_private && ::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(failure, dir, errno);
    }
    if (::fsync(fd.get()) != 0) return fail(failure, dir, errno);
    if (!fd.close()) return fail(failure, dir, errno);
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return fail(failure, dir, errno);
    temp.release();

    // The rename is done; flushing the folder makes it last through a crash.
    // A folder that cannot be flushed does not undo the write.
    ::fsync(lock.fd());
    return true;
}

}  // namespace

ProfileText read_profile_file(const fs::path& path) {
    ProfileText result;
    // Without waiting, so that a FIFO (or a device) in the file's place
    // cannot hold the program up before it is seen to be no file.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return result;
        result.status = ProfileText::FAILED;
        result.failure = {path, std::strerror(errno)};
        return result;
    }
    result.status = ProfileText::FAILED;
    auto failed = [&](std::string reason) {
        result.text.clear();
        result.failure = {path, std::move(reason)};
        return result;
    };
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return failed(not_regular(st.st_mode));
    if (static_cast<std::uintmax_t>(st.st_size) > PROFILE_SIZE_LIMIT) return failed(std::strerror(EFBIG));
    result.text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(std::strerror(errno));
        if (n == 0) break;
        result.text.append(buffer, static_cast<std::size_t>(n));
        if (result.text.size() > PROFILE_SIZE_LIMIT) return failed(std::strerror(EFBIG));
    }
    auto lines = static_cast<std::size_t>(std::count(result.text.begin(), result.text.end(), '\n'));
    if (!result.text.empty() && result.text.back() != '\n') ++lines;
    if (lines > PROFILE_LINE_LIMIT) return failed(std::strerror(EFBIG));
    result.status = ProfileText::READ;
    return result;
}

bool update_profile_file(const fs::path& path, ProfileWrite how, const ProfileEdit& edit, ProfileFailure* failure) {
    if (path.empty() || !path.has_filename()) return fail(failure, path, EINVAL);
    fs::path target = write_target(path);
    fs::path dir = folder_of(target);
    if (!folder_exists(dir)) {
        // No folder, so no file: a change that leaves it empty needs none.
        std::optional<std::string> text = edit(std::string());
        if (!text) return fail(failure, target, EINVAL);
        if (text->empty()) return true;
        if (!how.make_folder) return fail(failure, dir, ENOENT);
        if (!make_folders(dir)) return fail(failure, dir, errno);
    }

    FolderLock lock(dir);
    if (!lock) return fail(failure, dir, errno);
    ProfileText file = read_profile_file(target);
    if (file.status == ProfileText::FAILED) return fail(failure, file.failure.where, file.failure.reason);
    std::optional<std::string> text = edit(file.text);
    if (!text) return fail(failure, target, EINVAL);
    if (*text == file.text) return true;
    return write_locked(lock, dir, target, *text, how, failure);
}

bool replace_profile_file(const fs::path& path, std::string_view text, ProfileWrite how, ProfileFailure* failure) {
    if (path.empty() || !path.has_filename()) return fail(failure, path, EINVAL);
    fs::path target = write_target(path);
    fs::path dir = folder_of(target);
    if (!folder_exists(dir)) {
        if (!how.make_folder) return fail(failure, dir, ENOENT);
        if (!make_folders(dir)) return fail(failure, dir, errno);
    }
    FolderLock lock(dir);
    if (!lock) return fail(failure, dir, errno);
    return write_locked(lock, dir, target, text, how, failure);
}

}  // namespace rt
