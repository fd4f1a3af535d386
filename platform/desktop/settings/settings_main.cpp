// The entry of brivel-desktop-settings, the settings dialog's own program:
// `brivel-desktop settings [DIR]` runs it in its place (exec) with the
// folder, so that the commands that stay, the watcher above all, load none
// of the runtime's libraries.
#include "desktop/settings/run_settings.h"
#include "kernel/say.h"

#include <iostream>

int main(int argc, char** argv) {
    rt::set_program_name("brivel-desktop");
    if (argc != 2) {
        rt::say(std::cerr, "usage: brivel-desktop-settings DIR");
        return 1;
    }
    return rt::desktop::run_settings(argv[1], std::cerr);
}
