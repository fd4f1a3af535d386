// The options that a host of screen savers (the X11 desktop's established
// saver daemon, and its settings' preview) puts after the saver's switch:
//
//   /s -window-id ID     draw in that window (also --window-id), as
//                        XSCREENSAVER_WINDOW names one
//   /s -root             draw on the screen, which a saver does anyway
//
// They are taken off the arguments before the program sees its command
// line, so that its switch is compared whole as ever. Only after a saver's
// switch ("/s", "-s" or "s", in any case) and only when every argument
// after it is one of them; any other command line is left as it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rt {

struct HostOptions {
    std::vector<std::string> arguments;  // what is left: the switch alone, or all as given
    std::optional<std::string> window;   // the id that -window-id gave (its last one)
};

HostOptions take_host_options(std::vector<std::string> arguments);

}  // namespace rt
