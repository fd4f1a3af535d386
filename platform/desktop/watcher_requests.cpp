// The watcher's starts, locks and ends (watcher_loop.h).
#include "desktop/saver_end.h"
#include "desktop/watch_settings.h"
#include "desktop/watcher_loop.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt::desktop {

using Clock = Watcher::Clock;

void Watcher::settings_read(bool count_changed) {
    // A saver that refused the display is tried again after any change.
    const bool after_refusal = std::exchange(m_told_refusal, false);
    if (!count_changed) {
        if (after_refusal) m_idle.reset_idle();
        return;
    }
    const WatchSettings& settings = m_folder.settings();
    m_idle.set_delay(settings.enabled() ? settings.delay_seconds : std::nullopt);
    // The server may already count itself as saving (forced while nothing
    // was chosen, or idle past a longer delay): it would not tell again
    // until the next input, so the count starts from the change.
    m_idle.reset_idle();
}

void Watcher::start(bool forced) {
    const WatchSettings& settings = m_folder.settings();
    if (active() || m_run.running() || !(settings.enabled() || (m_locking && !settings.saver.empty()))) return;
    // An inhibit holds off idleness, not a request made on purpose.
    if (!forced && m_bus && m_bus->inhibited()) return;
    if (!m_folder.safe()) {
        m_idle.reset_idle();
        return;
    }
    // A saver that cannot be run at all locks nothing: the screen would
    // stay black with nothing to unlock it.
    if (::access(settings.saver.c_str(), X_OK) != 0) {
        say("cannot start " + settings.saver.string() + " (" + std::strerror(errno) + ")");
        m_idle.reset_idle();
        return;
    }
    std::vector<std::string> problems;
    const bool protect = saver_protected(m_folder.path(), settings.saver, problems) || m_locking;
    for (const std::string& p : problems) say(p);
    if (!m_lock.show()) {
        say("cannot cover the screen: " + m_idle.what() + " refused the watcher's connections");
        m_idle.reset_idle();
        return;
    }
    m_run.begin(settings.saver, protect);
    tell_active();
}

// A lock asked for (the bus's Lock, the session's, sleep): the saver
// starts whatever the settings' switch and the inhibits say, and a saver
// that runs unprotected is made to ask for the password. Why not, when not.
std::optional<std::string> Watcher::lock_now() {
    if (!active()) {
        m_run.end();  // one that opened the desk and is still ending
        if (m_folder.settings().saver.empty()) return "no screen saver is chosen (SCRNSAVE.EXE in system.ini)";
        m_locking = true;
        start(true);
        m_locking = false;
        if (!active()) return "the saver could not be started (the watcher said why on its standard error)";
    }
    m_run.require_password();
    return std::nullopt;
}

void Watcher::open_logind() {
    LogindHooks hooks;
    hooks.lock = [this] {
        const std::optional<std::string> refused = lock_now();
        if (refused) say("logind asked for a lock, and none could be had: " + *refused);
        return !refused;
    };
    hooks.unlock = [this] {
        if (!set_active(false)) say("the session's Unlock is passed over: a locked screen opens only with the password");
    };
    m_logind = Logind::open(std::move(hooks), m_err);
}

// The saver said why in its own line; the watcher says once, until the
// settings change, that it is not started again. Nothing was locked by
// it, so the lock goes; the count is not started anew, so that the
// display tells again only after input and another idle delay (or a
// settings change starts the count again).
void Watcher::refused() {
    if (!m_told_refusal)
        say("the saver " + m_run.program().string() + " cannot lock the screen on " + m_idle.what() +
            " (it ended with exit code " + std::to_string(CANNOT_LOCK) +
            " before it was ready); not started again until the settings change or the next idle");
    m_told_refusal = true;
    unlock(false);
}

void Watcher::unlock(bool count_anew) {
    m_lock.hide();
    m_run.desk_opened();
    if (count_anew) m_idle.reset_idle();
    tell_active();
}

void Watcher::tell_active() {
    if (active() == m_told_active) return;
    m_told_active = active();
    m_active_since = m_told_active ? std::optional(Clock::now()) : std::nullopt;
    if (m_bus) m_bus->emit_active_changed(m_told_active);
}

bool Watcher::set_active(bool wanted) {
    if (wanted) {
        start(true);
        return active();
    }
    if (!active()) return true;
    // Ending a protected saver from the bus would get past its password.
    if (m_run.protects()) return false;
    m_run.terminate();
    unlock();
    return true;
}

}  // namespace rt::desktop
