// The entry of brivel-desktop: the command line and the folder that the
// executable lives in, handed to run_desktop with the settings dialog,
// which only the executable links.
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

}  // namespace

int main(int argc, char** argv) {
    rt::set_program_name("brivel-desktop");
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return rt::desktop::run_desktop(args, folder_of_executable(argc > 0 ? argv[0] : nullptr), std::cout, std::cerr,
                                    rt::desktop::run_settings);
}
