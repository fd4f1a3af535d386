#include "kernel/process_guard.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace rt {

void guard_process() {
    // A write to a pipe whose reader is gone then fails with EPIPE, which
    // every writer of the runtime lives with, instead of ending the process.
    ::signal(SIGPIPE, SIG_IGN);
    // Ctrl+Z in the starting terminal, or a read or write of it from the
    // background, would freeze the screen with the grabs held.
    ::signal(SIGTSTP, SIG_IGN);
    ::signal(SIGTTIN, SIG_IGN);
    ::signal(SIGTTOU, SIG_IGN);
    // Both: a dump helper run through core_pattern takes no notice of the
    // limit, and the limit alone would still let the user's other
    // processes trace this one.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace rt
