// Finding help files: the Windows directory, then the installed data. See
// user/help_lookup.h.
#include "user/help_lookup.h"

#include "kernel/windows_dir.h"

#ifndef BRIVEL_DATA_FOLDER
#define BRIVEL_DATA_FOLDER "data"
#endif

namespace rt {

namespace fs = std::filesystem;

namespace {

// A file there, readable or not; a folder of that name is no help file.
bool file_there(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && !fs::is_directory(p, ec);
}

}  // namespace

fs::path installed_data_directory() {
    const fs::path folder = BRIVEL_DATA_FOLDER;
    if (folder.is_absolute()) return folder;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return folder;
    return exe.parent_path() / folder;
}

std::optional<fs::path> find_help_file(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        const fs::path given{std::string(name)};
        if (file_there(given)) return given;
        return std::nullopt;
    }
    for (const fs::path& dir : {windows_directory(), installed_data_directory()}) {
        const fs::path candidate = dir / std::string(name);
        if (file_there(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace rt
