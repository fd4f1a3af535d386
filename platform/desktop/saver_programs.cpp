// The settings dialog's saver programs (see saver_programs.h).
#include "desktop/saver_programs.h"

#include <algorithm>

namespace rt::desktop {

namespace {

// Being asked to end excuses a signal but not an exit code: code 1 after that request still gives
// a line unless the program was started with "/c".
bool ended_well(const ProgramEnd& end, bool configure, bool asked_to_end) {
    switch (end.how) {
        case ProgramEnd::How::exited:
            return end.code == 0 || (configure && end.code == 1);
        case ProgramEnd::How::signalled:
            return asked_to_end;
        case ProgramEnd::How::lost:
            break;
    }
    return true;  // nothing known to say
}

}  // namespace

Result<pid_t> SaverPrograms::start(const Launch& what) {
    const std::string text = what.program.string() + " " + what.switch_text;
    Result<Child> child = launch(what);
    if (!child) return fail(text + ": cannot start it (" + child.why() + ")");
    const pid_t pid = child->pid();
    // The child moves into the list, which owns it until reap() erases the entry.
    m_started.push_back({pid, std::move(*child), text, what.switch_text == "/c"});
    return pid;
}

// Only asks: the entry stays listed, and a pid not in the list matches nothing.
void SaverPrograms::end(pid_t pid, Clock::time_point now) {
    for (Started& s : m_started)
        if (s.pid == pid) s.child.end(now, KILL_AFTER);
}

std::vector<std::string> SaverPrograms::reap(Clock::time_point now) {
    std::vector<std::string> lines;
    for (auto it = m_started.begin(); it != m_started.end();) {
        const std::optional<ProgramEnd> end = it->child.reap();
        if (!end) {
            // The kill after the grace happens here, so reap() must keep being called after end().
            it->child.on_time(now);
            ++it;
            continue;
        }
        // Must come before the erase, which destroys the entry that the line is built from.
        if (!ended_well(*end, it->configure, it->child.asked_to_end()))
            lines.push_back(it->what + ": ended with " + end->describe());
        it = m_started.erase(it);
    }
    return lines;
}

// Stays true for a program that has ended until reap() collects it.
bool SaverPrograms::running(pid_t pid) const {
    return std::any_of(m_started.begin(), m_started.end(), [&](const Started& s) { return s.pid == pid; });
}

}  // namespace rt::desktop
