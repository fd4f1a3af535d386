// `brivel-desktop settings [DIR]`: the desktop's screen-saver settings
// dialog, a program of the runtime of its own (settings.cpp, with its module
// image), linked into the brivel-desktop executable only.
#pragma once

#include <filesystem>
#include <ostream>

namespace rt::desktop {

// Finds the savers of `dir` and runs the dialog on them. The exit code: 0
// after OK, 1 after Cancel or when the folder cannot be read (said on
// `err`), or the runtime's own (no display: 255).
int run_settings(const std::filesystem::path& dir, std::ostream& err);

}  // namespace rt::desktop
