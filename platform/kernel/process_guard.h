// What the process does to itself before the program runs, so that its own
// weak points cannot end it, freeze it or let its memory be read.
//
// A screen saver holds the keyboard and the pointer and, while it asks for
// the password, the typed text. A reader of its standard error that went
// away must not kill it (SIGPIPE); the terminal it was started from must
// not stop it with the grabs held (SIGTSTP, SIGTTIN, SIGTTOU); and no core
// dump may carry the typed text, nor another process of the same user
// attach to it and read it. None of this depends on the mode the program
// runs in, so it is done once, for the whole process, at its start.
#pragma once

namespace rt {

// Ignores SIGPIPE and the terminal's stop signals, and makes the process
// leave no core dump and refuse tracing by its user.
void guard_process();

}  // namespace rt
