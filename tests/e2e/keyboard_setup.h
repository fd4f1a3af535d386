// The X server's keyboard set up by setxkbmap, for a test that needs an
// option of it (grab:break_actions: a key chord that breaks every grab).
#pragma once

#include "e2e/processes.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Runs setxkbmap with `args` on `display`: whether it succeeded, or none
// where setxkbmap is not installed.
inline std::optional<bool> set_keyboard(const std::string& display, const std::vector<std::string>& args) {
    const std::string setxkbmap = find_program("setxkbmap");
    if (setxkbmap.empty()) return std::nullopt;
    Environment env = current_environment();
    env["DISPLAY"] = display;
    std::vector<std::string> argv{setxkbmap};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::optional<Exit> set = run_tool(argv, env);
    return set && set->exited && set->code == 0;
}

}  // namespace e2e
