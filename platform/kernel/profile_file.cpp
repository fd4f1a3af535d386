// Reading a profile file whole, and changing it under the folder's lock
// by an atomic replacement: temporary file, fsync, rename, fsync of the
// folder. See profile_file.h.
#include "kernel/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "kernel/profile_lock.h"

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

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes the folder and any missing folders above it, each with mode 0700.
// False when something that is no folder stands in the way.
bool make_folders(const fs::path& dir) {
    std::error_code ec;
    if (dir.empty() || fs::is_directory(dir, ec)) return true;
    if (!make_folders(dir.parent_path())) return false;
    if (::mkdir(dir.c_str(), 0700) == 0) return true;
    return errno == EEXIST && fs::is_directory(dir, ec);  // another process made it meanwhile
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

// Writes the text to a temporary file and renames it over the target. The
// caller holds the folder's lock.
bool write_locked(const FolderLock& lock, const fs::path& dir, const fs::path& target, std::string_view text) {
    remove_stale_temporaries(dir, target);

    struct stat old {};
    bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) return false;

    std::string pattern = (dir / (temp_prefix(target) + std::string(TEMP_RANDOM, 'X'))).string();
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));  // mode 0600
    if (fd.get() < 0) return false;
    TempFile temp(pattern);

    if (!write_all(fd.get(), text)) return false;
    if (replacing) {
        // The owner first: a change of owner clears the set-id bits.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(fd.get(), old.st_uid, old.st_gid);  // only a privileged process may
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return false;
    }
    if (::fsync(fd.get()) != 0) return false;
    if (!fd.close()) return false;
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return false;
    temp.release();

    // The rename is done; flushing the folder makes it last through a crash.
    // A folder that cannot be flushed does not undo the write.
    ::fsync(lock.fd());
    return true;
}

}  // namespace

ProfileText read_profile_file(const fs::path& path) {
    ProfileText result;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.status = (errno == ENOENT || errno == ENOTDIR) ? ProfileText::MISSING : ProfileText::FAILED;
        return result;
    }
    result.status = ProfileText::FAILED;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return result;
    if (static_cast<std::uintmax_t>(st.st_size) > PROFILE_SIZE_LIMIT) return result;
    result.text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return result;
        if (n == 0) break;
        result.text.append(buffer, static_cast<std::size_t>(n));
        if (result.text.size() > PROFILE_SIZE_LIMIT) return result;
    }
    auto lines = static_cast<std::size_t>(std::count(result.text.begin(), result.text.end(), '\n'));
    if (!result.text.empty() && result.text.back() != '\n') ++lines;
    if (lines > PROFILE_LINE_LIMIT) return result;
    result.status = ProfileText::READ;
    return result;
}

bool update_profile_file(const fs::path& path, bool create_folder, const ProfileEdit& edit) {
    if (path.empty() || !path.has_filename()) return false;
    fs::path target = write_target(path);
    fs::path dir = folder_of(target);
    if (!folder_exists(dir)) {
        // No folder, so no file: a change that leaves it empty needs none.
        std::optional<std::string> text = edit(std::string());
        if (!text) return false;
        if (text->empty()) return true;
        if (!create_folder || !make_folders(dir)) return false;
    }

    FolderLock lock(dir);
    if (!lock) return false;
    ProfileText file = read_profile_file(target);
    if (file.status == ProfileText::FAILED) return false;
    std::optional<std::string> text = edit(file.text);
    if (!text) return false;
    if (*text == file.text) return true;
    return write_locked(lock, dir, target, *text);
}

bool replace_profile_file(const fs::path& path, std::string_view text, bool create_folder) {
    if (path.empty() || !path.has_filename()) return false;
    fs::path target = write_target(path);
    fs::path dir = folder_of(target);
    if (!folder_exists(dir) && (!create_folder || !make_folders(dir))) return false;
    FolderLock lock(dir);
    if (!lock) return false;
    return write_locked(lock, dir, target, text);
}

}  // namespace rt
