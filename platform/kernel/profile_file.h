// A profile file on disk: read whole, and changed by a locked
// read-modify-write that replaces it whole and atomically.
//
// A change holds the folder's lock (profile_lock.h) from the read to the
// rename, so that writers in several processes never undo each other's
// changes. It writes the new text to a temporary file in the same folder,
// flushes it to the disk, renames it over the old file and flushes the
// folder, so that a crash or a kill at any moment leaves either the old
// file or the new one, never a mix and never none. A new file is readable
// and writable by its owner only (it may come to hold a password). A
// replaced file keeps its mode, which is its owner's choice, unless the
// change is asked to make it private: then it is left 0600 whatever its
// mode was, and when others than its owner may write the folder, which
// lets them put a file of their own in its place, one line on stderr says
// so (the write goes on). Either way a replaced file keeps, where the
// process may, its owner. A symbolic
// link is followed, so the link stays and its target is replaced. On any
// failure the old file is left untouched and no temporary file remains;
// the temporary of a writer that was killed is removed by the next change
// in that folder. Readers take no lock: they see the old file or the new.
//
// Nothing blocks: a file is opened without waiting, and anything that is
// not a regular file (a FIFO, a device, a folder) is refused unread.
//
// Absurd files are refused: one above PROFILE_SIZE_LIMIT bytes or with
// more than PROFILE_LINE_LIMIT lines fails to read, and so a write to it
// fails too, rather than a runaway file being held in memory at each call
// (or replaced by the little a write would know of it). Anything within the
// limits is read whole, however long its lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

constexpr std::uintmax_t PROFILE_SIZE_LIMIT = 16u << 20;
constexpr std::size_t PROFILE_LINE_LIMIT = 1u << 20;

// Why a file could not be read or written: the file or the folder that the
// failing step was about, and the system's words for the cause.
struct ProfileFailure {
    std::filesystem::path where;
    std::string reason;
};

struct ProfileText {
    enum Status { READ, MISSING, FAILED };
    Status status = MISSING;
    std::string text;
    ProfileFailure failure;  // when FAILED
};

// MISSING when the file or its folder does not exist; FAILED when it exists
// but cannot be read as a regular file within the limits.
ProfileText read_profile_file(const std::filesystem::path& path);

// How a change treats the folder and the file.
struct ProfileWrite {
    bool make_folder = false;   // a missing folder is made first, mode 0700
    bool make_private = false;  // the file is left 0600 (it holds a secret)
};

// Given a file's text ("" for a missing file), the text it is to hold, or
// nothing to refuse the change.
using ProfileEdit = std::function<std::optional<std::string>(const std::string& text)>;

// Changes the file under the folder's lock: reads it, and replaces it with
// what `edit` makes of its text. A change that leaves the text as it is
// writes nothing and succeeds; so does one that leaves a missing file
// empty, without making its folder. False when the file cannot be read,
// the edit refuses, or the file cannot be replaced; `failure`, when given,
// then says why.
bool update_profile_file(const std::filesystem::path& path, ProfileWrite how, const ProfileEdit& edit,
                         ProfileFailure* failure = nullptr);

// Replaces (or creates) the file with the text, under the folder's lock,
// without reading what it held.
bool replace_profile_file(const std::filesystem::path& path, std::string_view text, ProfileWrite how,
                          ProfileFailure* failure = nullptr);

}  // namespace rt
