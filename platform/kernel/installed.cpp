/*
 * Keeps Installed::get() from dereferencing null; abort runs no destructors or atexit handlers.
 */
#include "kernel/installed.h"

#include "kernel/say.h"

#include <cstdlib>

namespace rt {

void no_runtime() {
    say("a Windows service was called before the runtime was set up");
    std::abort();
}

}  // namespace rt
