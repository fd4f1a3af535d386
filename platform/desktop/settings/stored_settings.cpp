// The settings dialog's reading of the stored settings (stored_settings.h),
// by the watcher's own reader.
#include <windows.h>

#include "stored_settings.h"

#include "desktop/watch_settings.h"
#include "kernel/profile_call.h"
#include "kernel/windows_dir.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A file of the Windows directory as a profile call reads it; one that is
// missing or unreadable counts as empty.
rt::Profile read_stored(const char* file_name) {
    return rt::read_called_profile(file_name).value_or(rt::Profile::parse(""));
}

}  // namespace

void GetStoredSettings(LPSTOREDSETTINGS lpss, LPSTR lpszSaver, int cbSaver) {
    std::vector<std::string> problems;  // the watcher's to say
    const rt::desktop::WatchSettings settings = rt::desktop::watch_settings_of(
        read_stored("win.ini"), read_stored("system.ini"), rt::windows_directory(), problems);
    lpss->bActive = settings.active ? TRUE : FALSE;
    lpss->lDelay = static_cast<LONG>(settings.delay_seconds.value_or(0));
    if (!lpszSaver || cbSaver <= 0) return;
    const std::string& saver = settings.saver.native();
    if (saver.size() + 1 > static_cast<size_t>(cbSaver)) {
        lpszSaver[0] = 0;
        return;
    }
    std::memcpy(lpszSaver, saver.c_str(), saver.size() + 1);
}
