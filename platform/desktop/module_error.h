// Why a file is not a module that the desktop can read: the reason, in a
// few words, for the one line the command prints about it.
#pragma once

#include <string>

namespace rt::desktop {

struct ModuleError {
    std::string reason;
};

}  // namespace rt::desktop
