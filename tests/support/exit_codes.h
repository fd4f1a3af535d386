// The exit codes that the scenario tests expect of the programs they run
// headless: a saver (build/brivel, build/brivel-blank) on its script, and
// the desktop's settings dialog (build/brivel-desktop settings).
#pragma once

// A saver.
constexpr int CLOSED = 0;          // the saver window closed: an input ended the saver
constexpr int ENDED_AT_ONCE = 0;   // refused to run beside another instance, and ended
constexpr int CONFIGURED = 1;      // configure mode: the dialog ran and closed
constexpr int SCRIPT_ERROR = 2;    // a line of the headless script failed
constexpr int STILL_RUNNING = 3;   // the script ran out while the program still ran
constexpr int CANNOT_START = 255;  // the program could not start (or met a fatal error)

// The desktop's settings dialog.
constexpr int STORED = 0;     // OK: the settings were stored
constexpr int CANCELLED = 1;  // closed without storing
