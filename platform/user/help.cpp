// The help engine's entry point.
#include "kernel/runtime.h"

BOOL WINAPI WinHelp(HWND, LPCSTR file, UINT command, DWORD) {
    // HELP_QUIT with no help window up has nothing to close; every other
    // command needs the help window, which this runtime cannot open yet, so
    // Help did not start.
    (void)file;
    return command == HELP_QUIT ? TRUE : FALSE;
}
