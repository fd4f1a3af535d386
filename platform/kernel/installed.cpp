/*
 * Backs Installed::get(): with no instance set, prints one line and aborts.
 */
#include "kernel/installed.h"

#include <cstdio>
#include <cstdlib>

namespace rt {

void no_runtime() {
    std::fprintf(stderr, "brivel: a Windows service was called before the runtime was set up\n");
    std::abort();
}

}  // namespace rt
