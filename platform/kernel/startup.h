// The program's start: the runtime is set up on the chosen display, the
// task's handles are made, and WINMAIN is called with the command line.
#pragma once

namespace rt {

// Runs the program and returns its exit code: WINMAIN's result, or 255 when
// the task cannot be initialised (no display).
int run_program(int argc, char** argv);

}  // namespace rt
