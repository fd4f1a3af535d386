// The Windows directory: the folder where the platform keeps its own
// settings files, and so where a profile file named without a folder lies.
//
// It is $BRIVEL_WINDIR when that is set and not empty; else
// $XDG_CONFIG_HOME/brivel when that is set to an absolute path (a relative
// one is ignored, as the XDG rules ask); else $HOME/.config/brivel, with the
// home folder of the user database when HOME is unset. The environment is
// read at each call, so that a test can point it elsewhere. Nothing here
// creates the folder: the profile writer does, with mode 0700, when it must
// write there.
#pragma once

#include <filesystem>

namespace rt {

std::filesystem::path windows_directory();

// The file a profile function works on: a name without a "/" lies in the
// Windows directory, a name with a folder part is taken as given. A null
// or empty name gives an empty path, which names no file.
std::filesystem::path resolve_profile_path(const char* file_name);

}  // namespace rt
