// The watcher's running saver (see saver_run.h).
#include "desktop/saver_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace rt::desktop {

namespace {

using std::chrono::milliseconds;

// How long a saver that opened the desk has to end by itself.
constexpr std::chrono::seconds AFTER_UNLOCK{2};

std::string seconds_text(milliseconds pause) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", pause.count() / 1000.0);
    return text;
}

}  // namespace

void SaverRun::begin(std::filesystem::path program, bool protect) {
    m_program = std::move(program);
    m_protected = protect;
    m_restart_now = false;
    m_guesses.reset();
    m_pause.reset();
    launch();
}

void SaverRun::launch() {
    m_restart_at.reset();
    const Clock::time_point now = Clock::now();
    // Checked at each start: what runs on a locked screen is the user's
    // choice alone.
    if (!m_safe()) {
        m_restart_at = now + RestartPause::LONGEST;
        return;
    }
    SaverStart start{m_program, std::nullopt, m_guesses.tries(), m_guesses.wait_ms(now), m_protected};
    if (!m_lock.prepare_saver(start)) {
        m_restart_at = now + RestartPause::FIRST;
        return;
    }
    // What the grabs brought while no saver ran (read into the queue by
    // the round trips of making the window, or not read yet) is no input
    // for this one: it goes now, to no one.
    m_lock.dispatch();
    m_done = false;
    Result<SaverProcess> saver = SaverProcess::start(start);
    if (saver) {
        m_saver.emplace(std::move(*saver));
        return;
    }
    const std::string why = saver.why();
    m_lock.drop_saver();
    const milliseconds pause = m_pause.after_crash(Clock::duration::zero());
    say("cannot start " + m_program.string() + " (" + why + "); the screen stays locked, and it starts again in " +
        seconds_text(pause));
    m_lock.set_line("The screen saver cannot start (" + why + "); trying again every " + seconds_text(pause) +
                    ". To end the lock from another terminal: kill " + std::to_string(::getpid()));
    m_restart_at = now + pause;
}

std::optional<AfterSaver> SaverRun::reap() {
    if (!m_saver) return std::nullopt;
    const std::optional<ProgramEnd> end = m_saver->reap();
    if (!end) return std::nullopt;
    const Clock::duration ran = Clock::now() - m_saver->started_at();
    const bool was_ready = m_saver->ready();
    m_saver.reset();
    m_kill_at.reset();
    m_lock.drop_saver();
    const AfterSaver after = after_saver_end(*end, was_ready, m_done, m_lock.shown());
    if (after == AfterSaver::nothing) {
        if (!m_done && !end->succeeded()) say("the saver " + m_program.string() + " ended with " + end->describe());
        m_done = false;
    }
    if (after != AfterSaver::restart) return after;
    // No end but a proven unlock opens the desk: the cover stays, and the
    // saver starts again.
    if (std::exchange(m_restart_now, false)) {
        m_restart_at = Clock::now();
        return after;
    }
    const milliseconds pause = m_pause.after_crash(ran);
    const std::string how = end->by_signal() ? "by " + end->describe() : "with " + end->describe();
    say("the saver " + m_program.string() + " ended " + how + (was_ready ? "" : " before it was ready") +
        "; the screen stays locked, and it starts again" + (pause.count() > 0 ? " in " + seconds_text(pause) : ""));
    if (!was_ready)
        m_lock.set_line("The screen saver cannot start (" + end->describe() + "); trying again every " +
                        seconds_text(std::max(pause, RestartPause::FIRST)) +
                        ". To end the lock from another terminal: kill " + std::to_string(::getpid()));
    m_restart_at = Clock::now() + pause;
    return after;
}

bool SaverRun::read_reports() {
    if (!m_saver) return false;
    for (const lock::Report report : m_saver->read_reports()) {
        if (m_done) break;
        switch (report) {
            case lock::Report::ready:
                m_lock.set_line("");
                break;
            case lock::Report::wrong_password:
                m_guesses.wrong(Clock::now());
                break;
            case lock::Report::unlocked:
            case lock::Report::closed:
                if (opens_desk(report, m_protected)) return true;
                say("the saver " + m_program.string() +
                    " said input closed it, but it was started with password protection; the screen stays locked");
                break;
            default:
                break;
        }
    }
    return false;
}

void SaverRun::require_password() {
    if (m_protected || m_done) return;
    m_protected = true;
    // From here `closed` no longer opens the desk; the saver that runs
    // would still close on any key, so a protected one takes its place.
    if (m_saver) {
        m_restart_now = true;
        m_saver->kill();
    } else if (m_restart_at) {
        m_restart_at = Clock::now();
    }
}

void SaverRun::desk_opened() {
    m_restart_at.reset();
    m_restart_now = false;
    m_pause.reset();
    m_guesses.reset();
    if (m_saver) {
        m_done = true;
        m_kill_at = Clock::now() + AFTER_UNLOCK;
    }
}

void SaverRun::place_lost() {
    if (!m_saver || m_done) return;
    say("the saver's window went with its cover; the saver is killed and started again");
    m_saver->kill();
}

std::optional<SaverRun::Clock::time_point> SaverRun::deadline() const {
    std::optional<Clock::time_point> at;
    const std::optional<Clock::time_point> saver = m_saver && !m_done ? std::optional(m_saver->deadline()) : std::nullopt;
    for (const auto& t : {m_restart_at, m_kill_at, saver})
        if (t && (!at || *t < *at)) at = t;
    return at;
}

void SaverRun::on_time(Clock::time_point now) {
    if (m_saver && !m_done)
        if (const std::optional<std::string> why = m_saver->on_time(now))
            say("the saver " + m_program.string() + " is killed: " + *why);
    if (m_kill_at && *m_kill_at <= now) {
        m_kill_at.reset();
        if (m_saver) m_saver->kill();
    }
    if (m_restart_at && *m_restart_at <= now && !m_saver) launch();
}

}  // namespace rt::desktop
