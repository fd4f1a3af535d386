// Reading the watcher's settings (see watch_settings.h).
#include "desktop/watch_settings.h"

#include "desktop/module_file.h"
#include "kernel/profile.h"
#include "kernel/profile_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt::desktop {

namespace {

// The file, parsed; an unreadable one counts as empty, and says why.
Profile read_profile(const std::filesystem::path& file, std::vector<std::string>& problems) {
    // Only FAILED adds a line to the problems; with any other status the text is parsed as it
    // came.
    const ProfileText read = read_profile_file(file);
    if (read.status == ProfileText::FAILED) {
        problems.push_back("cannot read " + read.failure.where.string() + " (" + read.failure.reason +
                           "); its settings count as unset");
        return Profile::parse("");
    }
    return Profile::parse(read.text);
}

// Whether a switch of the settings (ScreenSaveActive, PWProtected) is on:
// a number other than 0.
bool switched_on(const std::optional<std::string>& value) {
    // A missing value and one that profile_number cannot read both count as off, so a damaged
    // PWProtected or ScreenSaveActive line never switches anything on.
    return value && profile_number(*value).value_or(0) != 0;
}

}  // namespace

// None here means that idleness starts nothing, which is not the same as a missing key: no value
// gives 120, "0" gives none, "600" gives 600 and "40000" gives 32767.
std::optional<unsigned> delay_of(const std::optional<std::string>& value, std::vector<std::string>& problems) {
    if (!value) return DEFAULT_DELAY_SECONDS;
    const std::optional<unsigned long> n = profile_number(*value);
    if (!n || *n == 0) {
        problems.push_back("win.ini: ScreenSaveTimeOut=" + *value +
                           " is not a delay in seconds from 1 up; the saver starts only when asked");
        return std::nullopt;
    }
    // The comparison is made on the unsigned long, before the cast below narrows it, so a huge
    // number is cut to the limit and cannot wrap round to a short delay.
    if (*n > LONGEST_DELAY_SECONDS) {
        problems.push_back("win.ini: ScreenSaveTimeOut=" + *value + " is longer than the X server counts; using " +
                           std::to_string(LONGEST_DELAY_SECONDS));
        return LONGEST_DELAY_SECONDS;
    }
    return static_cast<unsigned>(*n);
}

WatchSettings read_watch_settings(const std::filesystem::path& windir, std::vector<std::string>& problems) {
    const Profile win = read_profile(windir / "win.ini", problems);
    const Profile system = read_profile(windir / "system.ini", problems);
    return watch_settings_of(win, system, windir, problems);
}

WatchSettings watch_settings_of(const Profile& win, const Profile& system, const std::filesystem::path& windir,
                                std::vector<std::string>& problems) {
    WatchSettings settings;
    settings.active = switched_on(win.value("windows", "ScreenSaveActive"));
    settings.delay_seconds = delay_of(win.value("windows", "ScreenSaveTimeOut"), problems);
    // An empty SCRNSAVE.EXE= line counts as no saver chosen. Joined to windir it would name the
    // directory itself, and enabled() would take that for a saver.
    if (const std::optional<std::string> saver = system.value("boot", "SCRNSAVE.EXE"); saver && !saver->empty()) {
        const std::filesystem::path path(*saver);
        // With windir /home/u/win, "stars.scr" becomes /home/u/win/stars.scr, while
        // "/opt/stars.scr" is kept as it is.
        settings.saver = path.has_parent_path() ? path : windir / path;
    }
    return settings;
}

bool saver_protected(const std::filesystem::path& windir, const std::filesystem::path& program,
                     std::vector<std::string>& problems) {
    const auto module = read_module(program);
    // This check has to come before the section name is built, which reads the module's
    // description and cuts SAVER_PREFIX off its front.
    if (!module || !saver_name(*module)) {
        problems.push_back(program.string() + " is not a screen-saver module; it runs without password protection");
        return false;
    }
    // The section is named in the module's own code page, as the saver
    // itself names it.
    const std::string section = "Screen Saver." + module->description.substr(SAVER_PREFIX.size());
    // control.ini is read anew on each call, so a changed PWProtected counts from the next saver
    // start.
    return switched_on(read_profile(windir / "control.ini", problems).value(section, "PWProtected"));
}

}  // namespace rt::desktop

namespace rt::desktop {

// The directory is checked along with the files because whoever may write in it can replace them,
// whatever the files' own modes say. stat follows symbolic links, so a linked win.ini is judged by
// its target.
Result<void> settings_owned_by_user(const std::filesystem::path& windir) {
    for (const std::filesystem::path& path : {windir, windir / "win.ini", windir / "system.ini"}) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) {
            // Only a missing win.ini or system.ini is let pass; a missing windir, or any other
            // error on the files, is a failure.
            if (path == windir || errno != ENOENT) {
                return fail("cannot read " + path.string() + " (" + std::strerror(errno) + "); no saver starts");
            }
            continue;
        }
        if (st.st_uid != ::getuid()) {
            return fail(path.string() + " is not the user's own; no saver starts");
        }
        // Mode 0644 passes; 0664 fails by its group write bit.
        if (st.st_mode & (S_IWGRP | S_IWOTH)) {
            return fail(path.string() + " may be written by other users; no saver starts");
        }
    }
    return {};
}

}  // namespace rt::desktop
