// The Windows directory as the watcher watches it: inotify on the folder
// (the settings files are replaced by a rename, so it is the folder that is
// watched, not the files; a folder that goes is made and watched again),
// and the saver settings read anew from it whenever win.ini or system.ini
// changes. The problems of a reading are said when they change, not at
// every edit; so is why the files are not the user's own (safe()).
#pragma once

#include "desktop/unique_fd.h"
#include "desktop/watch_settings.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace rt::desktop {

class WindowsFolder {
public:
    WindowsFolder(std::filesystem::path windir, std::ostream& err) : m_windir(std::move(windir)), m_err(err) {}

    const std::filesystem::path& path() const { return m_windir; }
    // Makes the inotify descriptor; false (errno set) when it cannot.
    bool open();
    // Watches the folder (made first when missing); says so when it cannot.
    void watch();
    int fd() const { return m_inotify.get(); }

    // Reads the settings; whether the idle count's settings (whether it
    // counts, and its delay) changed, as they have at the first reading.
    bool reload();
    // Reads the folder's news: nothing when no settings file changed, else
    // what reload() says.
    std::optional<bool> read_changes();
    const WatchSettings& settings() const { return m_settings; }

    // Whether the settings files are the user's own.
    bool safe();

private:
    void say(const std::string& line);

    std::filesystem::path m_windir;
    std::ostream& m_err;
    UniqueFd m_inotify;
    WatchSettings m_settings;
    bool m_read_once = false;
    std::string m_said_problems;
    std::string m_said_unsafe;
};

}  // namespace rt::desktop
