// How a profile call reads the file it names: the file afresh, parsed, with
// what it could not read reported as every profile call reports it
// (profile_report.h): left for GetProfileFailure and, for a file that
// exists but cannot be read, said on stderr. GetPrivateProfileString and
// GetPrivateProfileInt read through this, and so does a part of the
// runtime that reads a program's settings on its behalf, so that the
// program sees the same lines as when it read them itself.
#pragma once

#include "kernel/profile.h"

#include <optional>

namespace rt {

// The profile in the file that `file_name` names (resolve_profile_path);
// none when there is no such file or it cannot be read.
std::optional<Profile> read_called_profile(const char* file_name);

}  // namespace rt
