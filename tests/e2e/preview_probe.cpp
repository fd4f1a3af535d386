// Finding a settings dialog's previews through /proc (preview_probe.h).
#include "e2e/preview_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace e2e {

// Finds preview processes by the environment they were started with, and opens the frame of one
// through its /proc descriptor. A process counts only if it has both the descriptor variable and
// the exact directory entry; one whose environ cannot be read yields no entries and drops out.
// preview_frame builds on this list and gives nothing unless it holds exactly one process.
std::vector<std::pair<pid_t, std::string>> previews(const std::string& windir) {
    const std::string prefix = "BRIVEL_PREVIEW_FD=";
    const std::string ours = "BRIVEL_WINDIR=" + windir;
    std::vector<std::pair<pid_t, std::string>> found;
    std::error_code ec;
    for (const auto& dir : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = dir.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(dir.path() / "environ", std::ios::binary);
        std::optional<std::string> fd;
        bool mine = false;
        for (std::string entry; std::getline(in, entry, '\0');) {
            if (entry.rfind(prefix, 0) == 0) fd = entry.substr(prefix.size());
            if (entry == ours) mine = true;
        }
        if (fd && mine) found.emplace_back(pid_t(std::stol(name)), *fd);
    }
    return found;
}

std::optional<rt::preview::Frame> preview_frame(const std::string& windir) {
    const auto found = previews(windir);
    if (found.size() != 1) return std::nullopt;
    // With process 1234 and descriptor "7" this is /proc/1234/fd/7.
    const std::string path = "/proc/" + std::to_string(found[0].first) + "/fd/" + found[0].second;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    rt::Result<rt::preview::Frame> frame = rt::preview::Frame::open(fd);
    // The descriptor is closed here only on failure; on success it stays open for the returned
    // frame.
    if (!frame) {
        ::close(fd);
        return std::nullopt;
    }
    return std::move(*frame);
}

}  // namespace e2e
