// A stand-in of logind for the watcher's tests: logind itself needs
// systemd as PID 1, which these machines do not run, so the tests use
// python3-dbusmock's logind template (the stand-in that desktop projects
// test against) on a system bus of the test's own (a dbus-daemon started
// here, at an address the watcher is given as DBUS_SYSTEM_BUS_ADDRESS).
// The template gets one session, c1, and a GetSessionByPID that answers
// it for every process, so that c1 is the watcher's session.
#pragma once

#include "e2e/processes.h"

#include <filesystem>
#include <optional>
#include <string>

struct sd_bus;

namespace e2e {

class LogindMock {
public:
    // Empty address() when dbus-daemon or the template would not start.
    explicit LogindMock(const std::filesystem::path& dir);
    ~LogindMock();
    LogindMock(const LogindMock&) = delete;
    LogindMock& operator=(const LogindMock&) = delete;

    // Whether python3-dbusmock can run here at all.
    static bool available();

    const std::string& address() const { return m_address; }
    bool ok() const { return m_bus != nullptr; }

    // What `loginctl lock-session` and `unlock-session` make logind send:
    // the session's Lock and Unlock signals.
    bool lock_session();
    bool unlock_session();
    // Manager's PrepareForSleep(sleeping).
    bool prepare_for_sleep(bool sleeping);
    // The delay inhibitors for sleep that "Brivel Saver" holds.
    std::optional<int> sleep_inhibitors();
    std::optional<bool> locked_hint();

private:
    bool call(const char* path, const char* interface, const char* method);

    std::optional<Child> m_daemon, m_mock;
    std::string m_address;
    sd_bus* m_bus = nullptr;
};

}  // namespace e2e
