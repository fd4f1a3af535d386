// The saver programs that the settings dialog starts beside itself (a
// preview with "/s" in its monitor, Test with "/s", Setup with "/c"), by the
// launcher (launcher.h), with no standard input. They are collected without
// waiting, from the dialog's timer; a program asked to end (SIGTERM to its
// group) that is still there KILL_AFTER later is killed. A program that
// goes when the dialog goes runs on to its own end.
//
// What went wrong is said in lines for the person (without the program's
// name), each naming the program and its switch:
//
//   /opt/savers/brivel /s: cannot start it (No such file or directory)
//   /opt/savers/brivel /c: ended with exit code 3
//
// A saver ends well with 0, its configure dialog with 0 or 1 (Cancel), and
// one that was asked to end by any signal.
#pragma once

#include "desktop/launcher.h"
#include "kernel/result.h"

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace rt::desktop {

class SaverPrograms {
public:
    using Clock = Child::Clock;
    static constexpr std::chrono::seconds KILL_AFTER{2};

    // Its process id, or the line that says why it could not be started.
    Result<pid_t> start(const Launch& what);
    // Asks it to end; nothing for a program not started here.
    void end(pid_t pid, Clock::time_point now);
    // Collects every program that has ended, and kills the ones past
    // their grace: the lines of the ones that did not end well.
    std::vector<std::string> reap(Clock::time_point now);
    bool running(pid_t pid) const;
    // Started and not yet collected, the ones asked to end included.
    int count() const { return int(m_started.size()); }

private:
    struct Started {
        pid_t pid;
        Child child;
        std::string what;  // the program and its switch, for the lines
        bool configure;    // started with "/c"
    };

    std::vector<Started> m_started;
};

}  // namespace rt::desktop
