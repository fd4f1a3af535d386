// Keeping a script's file reads inside one folder, for a script that is not
// trusted: a name that leads out of the folder, by an absolute path, by ".."
// or through a symbolic link, is taken as a file that does not exist.
#pragma once

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace rc {

// Whether `file` may be read: any file when `folder` is empty, otherwise
// only one that lies inside `folder` once both are made canonical.
inline bool may_read(const std::filesystem::path& folder, const std::filesystem::path& file) {
    if (folder.empty()) return true;
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
    if (ec) return false;
    const std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
    if (ec) return false;
    return std::mismatch(root.begin(), root.end(), target.begin(), target.end()).first == root.end();
}

}  // namespace rc
