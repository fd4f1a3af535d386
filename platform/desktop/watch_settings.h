// What the watcher is told to do, read from the platform's own settings
// files in the Windows directory (kernel/windows_dir.h), where the desktop
// settings write them:
//
//   win.ini      [windows] ScreenSaveActive=1      0, or missing: no saver
//                          ScreenSaveTimeOut=600   the delay, in seconds
//   system.ini   [boot]    SCRNSAVE.EXE=/path      the saver's program file
//   control.ini  [Screen Saver.NAME] PWProtected=1 the saver asks for the
//                                                  password (NAME as the
//                                                  module describes itself)
//
// A missing delay is the platform's default of two minutes. A saver path
// without a folder part lies in the Windows directory, as a profile file
// named that way does. The numbers are read as profile_number reads them
// (kernel/profile.h).
//
// This is the one reading of these settings: the settings dialog opens on
// what it gives (settings/stored_settings.h), so that the dialog shows what
// the watcher does.
#pragma once

#include "kernel/profile.h"
#include "kernel/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rt::desktop {

inline constexpr unsigned DEFAULT_DELAY_SECONDS = 120;
// The largest delay the X server can count: its timeout is a 16-bit signed
// number of seconds (about nine hours).
inline constexpr unsigned LONGEST_DELAY_SECONDS = 32767;

struct WatchSettings {
    bool active = false;
    // None when the file holds no usable delay: then idleness starts
    // nothing, though an explicit request still does.
    std::optional<unsigned> delay_seconds = DEFAULT_DELAY_SECONDS;
    std::filesystem::path saver;  // empty: none chosen

    // Whether a saver is to start at all.
    bool enabled() const { return active && !saver.empty(); }
    bool operator==(const WatchSettings&) const = default;
};

// The settings of the Windows directory `windir`; what could not be used
// (an unreadable file, a value that is no delay) is added to `problems`,
// one line each, and counts as unset.
WatchSettings read_watch_settings(const std::filesystem::path& windir, std::vector<std::string>& problems);

// The settings that win.ini and system.ini of `windir` hold, the files
// already read (however the caller reads them); what could not be used is
// added to `problems`, as above.
WatchSettings watch_settings_of(const Profile& win, const Profile& system, const std::filesystem::path& windir,
                                std::vector<std::string>& problems);

// The delay of a ScreenSaveTimeOut value (none: the key is missing): the
// default for a missing key, none for a value that is no delay from one
// second up, at most LONGEST_DELAY_SECONDS. A value that is no delay, or a
// longer one, adds a line to `problems` saying what is done instead.
std::optional<unsigned> delay_of(const std::optional<std::string>& value, std::vector<std::string>& problems);

// Whether the saver of `program` is password protected: its control.ini
// section, named after the description the module carries, says
// PWProtected=1. A file that is no saver module is not protected, since
// there is no section to read; `problems` then says so.
bool saver_protected(const std::filesystem::path& windir, const std::filesystem::path& program,
                     std::vector<std::string>& problems);

}  // namespace rt::desktop

namespace rt::desktop {

// Whether the settings that choose what the watcher runs are the user's
// own: the Windows directory, win.ini and system.ini owned by the user and
// writable by no group or other user (a file that is missing counts as
// unset, not as a fault). Else the failure says which and why, in one line.
Result<void> settings_owned_by_user(const std::filesystem::path& windir);

}  // namespace rt::desktop
