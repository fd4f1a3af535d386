// What a locker and the saver it runs say to each other.
//
// A locker (the desktop's watcher) holds the screen: its own black cover
// over the whole X screen, the keyboard and the pointer grabbed on its own
// connections. It starts the saver with a window of its own to draw in
// (XSCREENSAVER_WINDOW) and one end of a socket pair (SOCK_SEQPACKET, so
// every message arrives whole or not at all) whose number is in
// BRIVEL_LOCK_FD. The saver takes no input from the X server: the locker
// forwards what its grabs bring, as InputMessage records; the saver answers
// with Report records. Only a report of `unlocked` (the right password was
// typed) or, for a saver that the locker started unprotected, `closed`
// opens the desk; every other end of the saver (any exit code, a signal, a
// lost connection, silence past a limit) leaves the cover where it is and
// the locker starts the saver again.
//
// The wrong guesses of a lock outlive each saver that it runs: the locker
// counts the `wrong_password` reports and starts each new saver with
// BRIVEL_LOCK_TRIES (wrong passwords in a row so far) and BRIVEL_LOCK_WAIT
// (milliseconds until the next try may come).
//
// BRIVEL_LOCK_PROTECTED=1 tells the saver that this lock ends only with
// the password, whatever its own profile says of protection: the locker
// was asked to lock (`brivel-desktop lock`, the session's Lock, sleep), or
// judged the saver protected when the lock began.
//
// Both records are plain bytes in the machine's own order: both ends are
// programs of this machine, started by one another.
#pragma once

#include <cstdint>

namespace rt::lock {

inline constexpr const char* FD_VARIABLE = "BRIVEL_LOCK_FD";
inline constexpr const char* TRIES_VARIABLE = "BRIVEL_LOCK_TRIES";
inline constexpr const char* WAIT_VARIABLE = "BRIVEL_LOCK_WAIT";
inline constexpr const char* PROTECTED_VARIABLE = "BRIVEL_LOCK_PROTECTED";

// From the locker to the saver.
enum class Input : uint8_t {
    key_press = 1,
    key_release = 2,
    button_press = 3,   // `button`: X's 1 (left), 2 (middle), 3 (right), 4-7 (wheel)
    button_release = 4,
    motion = 5,
    // Asks for a `pong`: a saver whose message loop no longer answers is
    // one that hangs.
    ping = 6,
};

struct InputMessage {
    Input kind{};
    uint8_t button = 0;
    uint16_t keycode = 0;  // X's keycode, for the saver to look up in the same server's keymap
    uint32_t state = 0;    // X's modifier and button state before the event
    int32_t x = 0, y = 0;  // the pointer, relative to the saver's window (may lie outside it)
    uint32_t time = 0;     // the X server's time of the event
};
static_assert(sizeof(InputMessage) == 20);

// From the saver to the locker.
enum class Report : uint8_t {
    ready = 1,           // its first picture is on the screen
    unlocked = 2,        // the right password was typed
    closed = 3,          // input closed it, with no password protection
    wrong_password = 4,  // a wrong password was typed
    pong = 5,
};

struct ReportMessage {
    Report kind{};
    uint8_t reserved[3] = {};
};
static_assert(sizeof(ReportMessage) == 4);

}  // namespace rt::lock
