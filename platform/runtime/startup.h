// The program's start: the run time's fatal errors are routed to the
// fatal exit, the runtime is set up on the chosen display, the task's
// handles are made, and WINMAIN is called with the command line.
#pragma once

namespace rt {

// Runs the program and returns its exit code: WINMAIN's result; the
// display's code when its input ran out while the program ran (the
// headless script's end, 3, or a failed line of it, 2); or 255 when the
// task cannot be initialised (no display). A fatal error of the run time
// ends the program through FatalAppExit, with code 255.
int run_program(int argc, char** argv);

// Makes a fatal error of the run time (an exception that nothing caught, or
// std::terminate) end the program through FatalAppExit with the error's
// text. run_program does this first.
void install_fatal_error_handler();

}  // namespace rt
