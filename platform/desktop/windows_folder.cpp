// The Windows directory as the watcher watches it (see windows_folder.h).
#include "desktop/windows_folder.h"

#include "kernel/say.h"

#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt::desktop {

namespace {

bool is_settings_file(const char* name) {
    return ::strcasecmp(name, "win.ini") == 0 || ::strcasecmp(name, "system.ini") == 0;
}

}  // namespace

void WindowsFolder::say(const std::string& line) {
    rt::say(m_err, line);
}

bool WindowsFolder::open() {
    // Non-blocking, so that the loop in read_changes() ends once the queue is empty instead of
    // waiting for the next change.
    m_inotify = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    return bool(m_inotify);
}

void WindowsFolder::watch() {
    std::error_code ec;
    if (!std::filesystem::is_directory(m_windir, ec)) {
        // Errors are not looked at here: if the folder is still missing, inotify_add_watch fails
        // below and that is said. The folder itself is made with mode 0700, for the user alone.
        std::filesystem::create_directories(m_windir.parent_path(), ec);
        ::mkdir(m_windir.c_str(), 0700);
    }
    constexpr uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (::inotify_add_watch(m_inotify.get(), m_windir.c_str(), mask) < 0)
        say("cannot watch " + m_windir.string() + " (" + std::strerror(errno) +
            "); settings changes take effect when the watcher starts again");
}

std::optional<bool> WindowsFolder::read_changes() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false, folder_gone = false;
    ssize_t n;
    while ((n = ::read(m_inotify.get(), buffer, sizeof buffer)) > 0)
        for (char* p = buffer; p < buffer + n;) {
            // The event is read in place, which is why the buffer has the alignment of
            // inotify_event.
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) folder_gone = true;
            if (e->len > 0 && is_settings_file(e->name)) changed = true;
            // len counts the name with its padding: on Linux "win.ini" takes 16 bytes after the
            // 16-byte header, so p moves on by 32.
            p += sizeof(inotify_event) + e->len;
        }
    // Watched again before reload(), so that an edit made during the reading still brings an
    // event.
    if (folder_gone) watch();
    if (!changed && !folder_gone) return std::nullopt;
    return reload();
}

bool WindowsFolder::reload() {
    std::vector<std::string> problems;
    WatchSettings next = read_watch_settings(m_windir, problems);
    std::string text;
    for (const std::string& p : problems) text += rt::said(p);
    // The whole text is compared. Once the problems are gone the empty text is kept, so the same
    // ones are said again if they return.
    if (text != m_said_problems) m_err << text << std::flush;
    m_said_problems = text;
    // A delay going from 600 to 300 gives true; a change to other settings gives false, though
    // m_settings still takes it.
    const bool count_changed =
        !m_read_once || next.enabled() != m_settings.enabled() || next.delay_seconds != m_settings.delay_seconds;
    m_settings = std::move(next);
    m_read_once = true;
    return count_changed;
}

bool WindowsFolder::safe() {
    const Result<void> owned = settings_owned_by_user(m_windir);
    if (owned) {
        // Forgotten on success, so that the same reason is said again if it comes back.
        m_said_unsafe.clear();
        return true;
    }
    if (owned.why() != m_said_unsafe) say(owned.why());
    m_said_unsafe = owned.why();
    return false;
}

}  // namespace rt::desktop
