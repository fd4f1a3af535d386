// Reading a profile file whole, and replacing it atomically: temporary
// file, fsync, rename, fsync of the folder. See profile_file.h.
#include "kernel/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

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
bool make_folders(const fs::path& dir) {
    std::error_code ec;
    if (dir.empty() || fs::is_directory(dir, ec)) return true;
    if (!make_folders(dir.parent_path())) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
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

bool replace_profile_file(const fs::path& path, std::string_view text, bool create_folder) {
    if (path.empty() || !path.has_filename()) return false;
    fs::path target = write_target(path);
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    if (create_folder && !make_folders(dir)) return false;

    struct stat old {};
    bool replacing = ::stat(target.c_str(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) return false;

    std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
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
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get());
    return true;
}

}  // namespace rt
