// A profile call's reading of its file (see profile_call.h).
#include "kernel/profile_call.h"

#include "kernel/profile_file.h"
#include "kernel/profile_report.h"
#include "kernel/windows_dir.h"

#include <filesystem>

namespace rt {

std::optional<Profile> read_called_profile(const char* file_name) {
    // Reset first, so that the return for an empty path leaves no failure from an earlier call.
    profile_call_succeeded();
    const std::filesystem::path path = resolve_profile_path(file_name);
    if (path.empty()) return std::nullopt;
    const ProfileText file = read_profile_file(path);
    if (file.status == ProfileText::FAILED) {
        profile_call_failed(file.failure);
        profile_read_failed(file.failure);
        return std::nullopt;
    }
    profile_read_fine(path);
    // A missing file is no failure: it gives none like an unreadable one, but only after the read
    // has been reported as fine.
    if (file.status != ProfileText::READ) return std::nullopt;
    return Profile::parse(file.text);
}

}  // namespace rt
