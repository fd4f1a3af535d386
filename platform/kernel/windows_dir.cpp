// Where the Windows directory is, and how a profile file name finds its
// folder. See windows_dir.h.
#include "kernel/windows_dir.h"

#include "kernel/environment.h"

#include <pwd.h>
#include <unistd.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace rt {
namespace {

std::filesystem::path home_directory() {
    if (const std::optional<std::string> home = environment::value(environment::HOME)) return *home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

}  // namespace

std::filesystem::path windows_directory() {
    if (const std::optional<std::string> dir = environment::value(environment::WINDOWS_DIR)) return *dir;
    if (const std::optional<std::string> config = environment::value(environment::XDG_CONFIG_HOME);
        config && (*config)[0] == '/')
        return std::filesystem::path(*config) / "brivel";
    return home_directory() / ".config" / "brivel";
}

std::filesystem::path resolve_profile_path(const char* file_name) {
    if (!file_name || !*file_name) return {};
    if (std::strchr(file_name, '/')) return file_name;
    return windows_directory() / file_name;
}

}  // namespace rt

// The length of the path without its terminator; when the buffer is too
// small for it, nothing is copied and the size it needs is returned.
UINT WINAPI GetWindowsDirectory(LPSTR lpszBuffer, UINT cbBuffer) {
    std::string dir = rt::windows_directory().string();
    if (dir.size() + 1 > 0xFFFF) return 0;
    if (!lpszBuffer || dir.size() + 1 > cbBuffer) return static_cast<UINT>(dir.size() + 1);
    std::memcpy(lpszBuffer, dir.c_str(), dir.size() + 1);
    return static_cast<UINT>(dir.size());
}
