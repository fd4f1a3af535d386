// The watcher's loop (watcher.h says what it does), as one object over
// the display's idle source, the lock, the running saver, the Windows
// directory's watch, the session and system buses and the signals.
// watcher.cpp holds the loop itself and its idle, signal and time paths;
// watcher_requests.cpp the starts, locks and ends that the settings, the
// bus and logind ask for. Only those two files include this header.
#pragma once

#include "desktop/logind.h"
#include "desktop/saver_lock.h"
#include "desktop/saver_run.h"
#include "desktop/screensaver_bus.h"
#include "desktop/unique_fd.h"
#include "desktop/watch_display.h"
#include "desktop/windows_folder.h"
#include "kernel/say.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace rt::desktop {

// The loop over the descriptors: the display's idle notices start the
// saver (saver_run.h keeps it running), the folder's news change the idle
// count, the bus asks and is told, and the signals end savers or the
// watcher.
class Watcher {
public:
    using Clock = std::chrono::steady_clock;

    Watcher(std::filesystem::path windir, WatchDisplay& display, std::ostream& err)
        : m_folder(std::move(windir), err),
          m_idle(*display.idle),
          m_err(err),
          m_lock_owned(display.make_lock([this](const std::string& line) { say(line); },
                                         [this](const lock::InputMessage& m) { m_run.send(m); })),
          m_lock(*m_lock_owned),
          m_run(m_lock, [this](const std::string& line) { say(line); }, [this] { return m_folder.safe(); }) {
        m_idle.tell([this](const std::string& line) { say(line); });
    }

    int run();

private:
    void say(const std::string& line) { rt::say(m_err, line); }

    void settings_read(bool count_changed);
    bool handle_idle();
    void handle_signals();
    void start(bool forced);
    std::optional<std::string> lock_now();
    void open_logind();
    void refused();
    void unlock(bool count_anew = true);
    bool active() const { return m_lock.shown(); }
    void tell_active();
    bool set_active(bool wanted);
    std::optional<Clock::time_point> deadline() const;
    void on_time(Clock::time_point now);

    WindowsFolder m_folder;
    IdleSource& m_idle;
    std::ostream& m_err;
    std::unique_ptr<SaverLock> m_lock_owned;
    SaverLock& m_lock;
    std::unique_ptr<ScreenSaverBus> m_bus;
    std::unique_ptr<Logind> m_logind;
    std::optional<Clock::time_point> m_active_since;
    UniqueFd m_signals;
    // Last: a saver still running goes before the rest.
    SaverRun m_run;
    std::optional<Clock::time_point> m_reconnect_at;  // the idle connection, refused
    std::optional<Clock::time_point> m_refused_since;
    bool m_told_idle_cut = false;
    bool m_told_refusal = false;  // since the settings last changed
    bool m_told_active = false;
    bool m_stop = false;
    bool m_locking = false;  // a start asked as a lock: protected, whatever the settings say
    int m_result = 0;
};

}  // namespace rt::desktop
