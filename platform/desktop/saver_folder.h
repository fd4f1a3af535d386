// The screen savers of a folder, as the desktop settings offer them: every
// regular, executable file in it that is a module whose description begins
// with "SCRNSAVE : ", listed under the name after that prefix.
//
// Files that are not modules are passed over in silence, as a folder holds
// all kinds of files. A name stands once in the list even when several
// files carry it, since the name is what the user chooses by: the first of
// those files in file-name order is the one that is started.
#pragma once

#include "kernel/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt::desktop {

struct Saver {
    std::string name;  // UTF-8
    std::filesystem::path file;
};

// Sorted by name, letter case aside; or, when the folder cannot be read,
// the line that says so ("DIR: cannot read the folder (why)").
Result<std::vector<Saver>> savers_in(const std::filesystem::path& dir);

// The saver listed as `name` (letter case aside), if any.
std::optional<Saver> find_saver(const std::vector<Saver>& savers, std::string_view name);

}  // namespace rt::desktop
