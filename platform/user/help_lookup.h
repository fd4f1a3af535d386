// Where the help engine finds a help file.
//
// A name with a folder part ("/" in it) is taken as given. A bare name is
// looked for in the Windows directory first, where the system's own files
// and any the user put there lie, and then among the runtime's installed
// data: the folder named at build time (BRIVEL_DATA_FOLDER, relative to the
// folder of the running executable unless it is absolute), which the build
// fills from platform/data.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace rt {

std::filesystem::path installed_data_directory();

// The help file a name (in UTF-8) stands for, or nothing when no such file
// exists where it is looked for.
std::optional<std::filesystem::path> find_help_file(std::string_view name);

}  // namespace rt
