// The entry of brivel-desktop: the command line and the saver folder,
// handed to run_desktop with the settings dialog, which only the executable
// links. The saver folder is the installed one when this executable runs
// installed (BRIVEL_INSTALLED_SAVERS, relative to it: ../lib/brivel/savers),
// and otherwise the folder that the executable lives in (the build folder,
// which holds the savers beside it).
#include "desktop/desktop.h"
#include "desktop/settings/run_settings.h"
#include "kernel/say.h"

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

}  // namespace

int main(int argc, char** argv) {
    rt::set_program_name("brivel-desktop");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return rt::desktop::run_desktop(args, saver_folder(folder_of_executable(argc > 0 ? argv[0] : nullptr)), std::cout, std::cerr,
                                    rt::desktop::run_settings);
}
