// What the profile functions tell of files they could not use: the failure
// of the last call, which GetProfileFailure hands to the program, and a
// line on stderr for a file that exists but cannot be read, whose settings
// the program then takes as unset without knowing it.
//
// A program may read its settings at any moment, at every tick of a timer
// even, and a line at each read would bury everything else on stderr. So a
// file's read failure is said when it is first found, again when its cause
// changes (or it was readable in between), and otherwise at most once per
// input the program receives: the first failing read after a key, a click
// or a movement says it again. A user whose key ends a saver that its
// unreadable settings left unprotected so sees why, in one line, and a
// program left alone says nothing more. Lines are bounded by the inputs
// and the changes of the file, never by the reads.
#pragma once

#include <filesystem>
#include <string>

#include "kernel/profile_file.h"

namespace rt {

// A profile call met no failure of its file; what it replaces.
void profile_call_succeeded();
// A profile call could not read or write its file.
void profile_call_failed(const ProfileFailure& failure);
// The last call's failure as "WHERE: REASON", or "" when it met none.
const std::string& last_profile_failure();

// A read of the file found it readable or missing: a later failure is news.
void profile_read_fine(const std::filesystem::path& path);
// A read found the file unreadable: says so on stderr, as the rules above
// allow.
void profile_read_failed(const ProfileFailure& failure);

// The program has received one more input.
void profile_input_arrived();

}  // namespace rt
