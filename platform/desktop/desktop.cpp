// The commands of brivel-desktop (see desktop.h).
#include "desktop/desktop.h"

#include "desktop/autostart.h"
#include "desktop/launcher.h"
#include "desktop/lock_command.h"
#include "desktop/module_file.h"
#include "desktop/module_report.h"
#include "desktop/saver_folder.h"
#include "desktop/watcher.h"
#include "kernel/say.h"
#include "kernel/windows_dir.h"

#include <optional>

namespace rt::desktop {

namespace {

constexpr int FAILED = 1;
constexpr int CANNOT_START = 126;  // found, but it could not be run
constexpr const char* PROGRAM = "brivel-desktop";
#ifdef BRIVEL_VERSION
constexpr const char* VERSION = BRIVEL_VERSION;  // the project's, from CMake
#else
constexpr const char* VERSION = "unknown";
#endif
constexpr const char* USAGE =
    "usage: brivel-desktop list [DIR] | info FILE | test NAME [DIR] | setup NAME [DIR] | settings [DIR] | watch | "
    "lock | install | uninstall | --version | --help\n";

int usage(std::ostream& err) {
    err << USAGE;
    return USAGE_ERROR;
}

// The savers of `dir`, or none after saying why the folder cannot be read.
std::optional<std::vector<Saver>> savers_or_say_why(const std::filesystem::path& dir, std::ostream& err) {
    Result<std::vector<Saver>> savers = savers_in(dir);
    if (savers) return std::move(*savers);
    rt::say(err, savers.why());
    return std::nullopt;
}

int list(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
    const auto savers = savers_or_say_why(dir, err);
    if (!savers) return FAILED;
    for (const Saver& s : *savers) out << s.name << "\n";
    return 0;
}

int info(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    const auto module = read_module(file);
    if (!module) {
        rt::say(err, file.string() + ": not a screen-saver module (" + module.why() + ")");
        return FAILED;
    }
    out << describe_module(*module);
    return 0;
}

// Runs the saver listed as `name` with `mode` in place of this command.
int start(const std::string& name, const char* mode, const std::filesystem::path& dir, std::ostream& out,
          std::ostream& err) {
    const auto savers = savers_or_say_why(dir, err);
    if (!savers) return FAILED;
    const auto saver = find_saver(*savers, name);
    if (!saver) {
        rt::say(err, "no screen saver named \"" + name + "\" in " + dir.string());
        return FAILED;
    }
    Launch saver_command;
    saver_command.program = saver->file;
    saver_command.switch_text = mode;
    out.flush();
    err.flush();
    const Failure failed = exec_instead(saver_command);
    rt::say(err, saver->file.string() + ": cannot start it (" + failed.why + ")");
    return CANNOT_START;
}

// This executable by its absolute path, for the autostart entry.
std::filesystem::path this_executable(const std::filesystem::path& home) {
    std::error_code ec;
    // The link names the running file whatever argv[0] was. If it cannot be read, the path is
    // built from the folder and the usual program name, which holds only while the executable
    // keeps that name.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::absolute(home / PROGRAM, ec) : self;
}

}  // namespace

int run_desktop(const std::vector<std::string>& args, const std::filesystem::path& home, std::ostream& out,
                std::ostream& err, SettingsEntry settings) {
    if (args.empty()) return usage(err);
    const std::string& command = args[0];
    const size_t extra = args.size() - 1;
    if ((command == "-h" || command == "--help" || command == "help") && extra == 0) {
        out << USAGE;
        return 0;
    }
    if ((command == "--version" || command == "version") && extra == 0) {
        out << PROGRAM << " " << VERSION << "\n";
        return 0;
    }
    namespace fs = std::filesystem;
    if (command == "list" && extra <= 1) return list(extra == 1 ? fs::path(args[1]) : home, out, err);
    if (command == "info" && extra == 1) return info(args[1], out, err);
    if ((command == "test" || command == "setup") && (extra == 1 || extra == 2))
        return start(args[1], command == "test" ? "/s" : "/c", extra == 2 ? fs::path(args[2]) : home, out, err);
    if (command == "settings" && extra <= 1) {
        if (!settings) {
            rt::say(err, "this build has no settings dialog");
            return FAILED;
        }
        return settings(extra == 1 ? fs::path(args[1]) : home, err);
    }
    if (command == "watch" && extra == 0) return run_watch(rt::windows_directory(), err);
    if (command == "lock" && extra == 0) return lock_screen(err);
    if (command == "install" && extra == 0) return install_autostart(this_executable(home), out, err);
    if (command == "uninstall" && extra == 0) return uninstall_autostart(out, err);
    return usage(err);
}

}  // namespace rt::desktop
