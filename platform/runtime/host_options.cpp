// The options of a host of screen savers (see host_options.h).
#include "runtime/host_options.h"

#include "kernel/names.h"

namespace rt {

HostOptions take_host_options(std::vector<std::string> arguments) {
    HostOptions result;
    const bool saver = !arguments.empty() && (equal_ignoring_case(arguments[0], "/s") ||
                                              equal_ignoring_case(arguments[0], "-s") ||
                                              equal_ignoring_case(arguments[0], "s"));
    std::optional<std::string> window;
    bool all_taken = saver && arguments.size() > 1;
    for (size_t i = 1; all_taken && i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "-root") continue;
        if ((a == "-window-id" || a == "--window-id") && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
            window = arguments[++i];
            continue;
        }
        all_taken = false;
    }
    if (all_taken) {
        arguments.resize(1);
        result.window = std::move(window);
    }
    result.arguments = std::move(arguments);
    return result;
}

}  // namespace rt
