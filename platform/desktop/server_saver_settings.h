// What the watcher does when another program changes the X server's own
// screen-saver settings (XSetScreenSaver, as `xset s ...` does) while it
// runs: the rules alone, with no connection, so that they can be tested as
// a table (x_idle.h reads the server and writes what these say).
//
// The watcher sets the timeout to its delay, no cycling, and neither
// blanking nor exposures. Then, for what it finds on the server:
//
//   - a timeout of 0 (`xset s off`, `xset s 0`, what a film player or a
//     tool that keeps the session awake does) holds the saver off, as an
//     inhibit does, until a timeout is set again; nothing is written while
//     it holds (a new delay from win.ini is kept for the hold's end). Any
//     non-zero timeout ends the hold: the watcher's settings are put back
//     and the count starts anew, as after an inhibit.
//   - any other change that matters (the timeout, blanking preferred,
//     exposures allowed: `xset s 10 5`, `xset s default`) is put back to
//     the watcher's settings. It is said once for each of those three
//     kinds in the run, so that a program that keeps setting them is not
//     said every time. The interval alone does not matter: it is how often
//     the server moves its own pattern, which it never draws with
//     exposures refused, so a change of it alone is left alone.
//   - the start and the end of each hold are said: they are why the saver
//     does not come, or comes again.
//
// At the end the watcher puts back what it found at its start only when
// the settings still are its own (no interval compared); another
// program's (a hold, or a change not yet seen) stay.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace rt::desktop {

// The four numbers of XGetScreenSaver; blanking and exposures are X's
// values (0 Dont, 1 Prefer or Allow).
struct ServerSaver {
    int timeout = 0, interval = 0, prefer_blanking = 0, allow_exposures = 0;
    bool operator==(const ServerSaver&) const = default;
};

// The watcher's settings for a delay (none: the server does not count).
ServerSaver watcher_settings(std::optional<unsigned> delay);

// When to read the settings next, from now, with the server's count
// `idle` into the watcher's `delay`: just after the delay runs out, when
// another program's longer timeout, 0 or blanking would begin to matter
// (the server's own notice comes first when the settings are the
// watcher's); past it, once a delay, between a second and a minute (a
// saver runs, or an inhibit or a hold keeps it away). None without a
// delay: the server does not count, and a timeout that another program
// sets shows by the notice it brings.
std::optional<std::chrono::milliseconds> next_look(std::optional<unsigned> delay, std::chrono::milliseconds idle);

class ServerSaverKeeper {
public:
    // What the server held when the watcher started.
    explicit ServerSaverKeeper(const ServerSaver& found) : m_found(found) {}

    // The watcher's delay changed (or is set for the first time): what to
    // write, or none while a hold lasts.
    std::optional<ServerSaver> set(std::optional<unsigned> delay);

    struct Step {
        std::optional<ServerSaver> write;  // to put on the server
        bool count_anew = false;           // a hold ended
        std::string say;                   // empty: nothing to say
    };
    // What to do about what the server holds now.
    Step look(const ServerSaver& now);

    bool held() const { return m_held; }
    // The delay the watcher counts (none: none, or nothing set yet).
    std::optional<unsigned> delay() const { return m_set ? m_delay : std::nullopt; }
    // What to write at the end, given what the server holds then: what
    // was found at the start, or none (the settings are another
    // program's, or the watcher never set any).
    std::optional<ServerSaver> at_exit(const ServerSaver& now) const;

private:
    std::optional<unsigned> m_delay;
    bool m_set = false;  // the watcher has written its settings
    ServerSaver m_found;
    bool m_held = false;
    bool m_told_timeout = false, m_told_blanking = false, m_told_exposures = false;
};

}  // namespace rt::desktop
