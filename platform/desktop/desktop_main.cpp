// The entry of brivel-desktop: the command line and the saver folder,
// handed to run_desktop with the settings dialog. The saver folder is the
// installed one when this executable runs installed (BRIVEL_INSTALLED_SAVERS,
// relative to it: ../lib/brivel/savers), and otherwise the folder that the
// executable lives in (the build folder, which holds the savers beside it).
// The dialog is a program of the runtime, brivel-desktop-settings next to
// this one, run in this process's place: linked in, the runtime's libraries
// (images, fonts and their own) would weigh on the watcher that runs all
// session long.
#include "desktop/desktop.h"
#include "kernel/say.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

std::filesystem::path folder_of_executable(const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    const fs::path given = fs::absolute(argv0 ? argv0 : "", ec);
    return ec ? fs::current_path(ec) : given.parent_path();
}

std::filesystem::path saver_folder(const std::filesystem::path& executable_folder) {
#ifdef BRIVEL_INSTALLED_SAVERS
    std::error_code ec;
    const std::filesystem::path installed = (executable_folder / BRIVEL_INSTALLED_SAVERS).lexically_normal();
    if (std::filesystem::is_directory(installed, ec)) return installed;
#endif
    return executable_folder;
}

int run_settings_program(const std::filesystem::path& dir, std::ostream& err) {
    const std::string program = (folder_of_executable(nullptr) / "brivel-desktop-settings").string();
    const std::string folder = dir.string();
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    std::cout.flush();
    ::execv(program.c_str(), argv);
    rt::say(err, "cannot run " + program + " (" + std::strerror(errno) + ")");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    rt::set_program_name("brivel-desktop");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return rt::desktop::run_desktop(args, saver_folder(folder_of_executable(argc > 0 ? argv[0] : nullptr)), std::cout,
                                    std::cerr, run_settings_program);
}
