// The autostart entry (see autostart.h).
#include "desktop/autostart.h"

#include "kernel/environment.h"
#include "kernel/profile_file.h"
#include "kernel/say.h"
#include "desktop/watch_lock.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace rt::desktop {

namespace {

constexpr std::string_view RESERVED = " \t\"'\\><~|&;$*?#()`";

// One argument of an Exec line: quoted when it holds a reserved character,
// with '"', '`', '$' and '\' escaped inside the quotes; then, as every
// string of the file, with each backslash doubled; and '%' doubled, since
// a single one starts a field code.
std::string exec_argument(const std::string& arg) {
    std::string quoted;
    if (arg.find_first_of(RESERVED) == std::string::npos) {
        quoted = arg;
    } else {
        quoted = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    std::string text;
    for (char c : quoted) {
        if (c == '\\') text += '\\';
        if (c == '%') text += '%';
        text += c;
    }
    return text;
}

}  // namespace

std::filesystem::path autostart_entry_path() {
    std::filesystem::path config;
    if (const auto xdg = environment::value(environment::XDG_CONFIG_HOME); xdg && xdg->front() == '/') {
        config = *xdg;
    } else {
        config = std::filesystem::path(environment::value(environment::HOME).value_or(".")) / ".config";
    }
    return config / "autostart" / "brivel-desktop.desktop";
}

std::optional<std::string> autostart_entry(const std::filesystem::path& executable) {
    const std::string path = executable.string();
    if (path.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Brivel Saver\n"
           "Comment=Starts the chosen screen saver when the session is idle\n"
           "Exec=" +
           exec_argument(path) +
           " watch\n"
           "Terminal=false\n"
           "NoDisplay=true\n";
}

int install_autostart(const std::filesystem::path& executable, std::ostream& out, std::ostream& err) {
    const std::filesystem::path entry = autostart_entry_path();
    const std::optional<std::string> text = autostart_entry(executable);
    if (!text) {
        rt::say(err, executable.string() + ": a path with a line break cannot start with the session");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(entry.parent_path(), ec);
    ProfileFailure failure;
    // Written aside and renamed over the old entry, so that a session
    // that starts meanwhile reads the old one or the new one.
    if (!replace_profile_file(entry, *text, ProfileWrite{}, &failure)) {
        rt::say(err, "cannot write " + failure.where.string() + " (" + failure.reason + ")");
        return 1;
    }
    out << "the watcher starts with the session: " << entry.string() << "\n";
    return start_watcher(executable, out, err);
}

int start_watcher(const std::filesystem::path& executable, std::ostream& out, std::ostream& err) {
    // The display the watcher would watch (watch_display.cpp): Wayland's
    // when a compositor is named, else the X display.
    std::optional<std::string> display = environment::value(environment::WAYLAND_DISPLAY);
    if (!display) display = environment::value(environment::X_DISPLAY);
    if (!display) {
        out << "no display in this session; the watcher starts with the next one\n";
        return 0;
    }
    {
        std::ostream quiet(nullptr);  // the watcher says why there is no lock itself
        if (WatchLock(*display, quiet).result() == WatchLock::TAKEN_BY_OTHER) {
            out << "a watcher already runs on the display " << *display << "\n";
            return 0;
        }
    }
    // Forked twice, so that the watcher is no child of this command's to
    // reap; the exec's errno comes back through a close-on-exec pipe.
    const std::string program = executable.string();
    const char* argv[] = {program.c_str(), "watch", nullptr};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        rt::say(err, std::string("cannot start the watcher (") + std::strerror(errno) + ")");
        return 1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        if (::fork() == 0) {
            ::execv(argv[0], const_cast<char* const*>(argv));
            const int error = errno;
            (void)!::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int failed = 0;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (::read(report[0], &failed, sizeof failed) != ssize_t(sizeof failed)) failed = 0;
    } else {
        failed = errno;
    }
    ::close(report[0]);
    if (failed) {
        rt::say(err, "cannot start the watcher (" + std::string(std::strerror(failed)) + ")");
        return 1;
    }
    out << "started the watcher on the display " << *display << "\n";
    return 0;
}

int uninstall_autostart(std::ostream& out, std::ostream& err) {
    const std::filesystem::path entry = autostart_entry_path();
    std::error_code ec;
    if (std::filesystem::remove(entry, ec)) {
        out << "removed " << entry.string() << "\n";
        return 0;
    }
    if (ec) {
        rt::say(err, "cannot remove " + entry.string() + " (" + ec.message() + ")");
        return 1;
    }
    out << "no autostart entry at " << entry.string() << "; nothing to remove\n";
    return 0;
}

}  // namespace rt::desktop
