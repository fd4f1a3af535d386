// What the end-to-end tests of `brivel-desktop watch` share: the saver
// fixture's private X server, with the watcher in the place of the saver
// (m_saver is the watcher), its settings files written as the desktop
// settings write them (aside, then renamed over), the saver it started, a
// private session bus, and a client on that bus.
#pragma once

#include "e2e/saver_fixture.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#ifndef BRIVEL_DESKTOP
#error "BRIVEL_DESKTOP must name brivel-desktop"
#endif
#ifndef BRIVEL_FAKE_SAVER
#error "BRIVEL_FAKE_SAVER must name the test saver that speaks the lock's channel"
#endif

struct sd_bus;

namespace e2e {

// The X server's own screen-saver settings, as XGetScreenSaver tells them.
struct XSaverSettings {
    int timeout = -1, interval = -1, prefer_blanking = -1, allow_exposures = -1;
    bool operator==(const XSaverSettings&) const = default;
};
XSaverSettings x_saver_settings(const std::string& display);

// A session bus of its own (dbus-daemon --session), for as long as it lives.
class SessionBus {
public:
    explicit SessionBus(const std::filesystem::path& dir);
    const std::string& address() const { return m_address; }

private:
    std::optional<Child> m_daemon;
    std::string m_address;
};

// A program on that bus calling the watcher's org.freedesktop.ScreenSaver.
// It leaves the bus when it goes.
class ScreenSaverClient {
public:
    explicit ScreenSaverClient(const std::string& address);
    ~ScreenSaverClient();
    ScreenSaverClient(const ScreenSaverClient&) = delete;
    ScreenSaverClient& operator=(const ScreenSaverClient&) = delete;

    bool ok() const { return m_bus != nullptr; }
    std::optional<uint32_t> inhibit(const std::string& application, const std::string& reason);
    bool uninhibit(uint32_t cookie);
    std::optional<bool> get_active();
    std::optional<bool> set_active(bool active);
    // Lock(): empty when it succeeded, else the error's message.
    std::optional<std::string> lock();
    std::optional<uint32_t> active_time();
    std::optional<uint32_t> session_idle_time();

private:
    sd_bus* m_bus = nullptr;
};

// What the test saver (tests/tools/fake_locked_saver.cpp) fills its window
// with.
inline constexpr Rgb FAKE_SAVER_COLOUR = rgb(0, 255, 0);

class WatchOnXvfb : public SaverOnXvfb {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes win.ini and system.ini; an empty saver writes no SCRNSAVE.EXE.
    // The saver is the test saver unless told otherwise.
    void write_settings(const std::string& active, const std::string& delay,
                        const std::string& saver = BRIVEL_FAKE_SAVER);
    // A control.ini that protects the test saver with a password.
    void protect_fake_saver();
    // What the test saver wrote to its log (FAKE_SAVER_LOG) so far.
    std::string fake_saver_log() const { return file_text(m_dir.path() / "fake-saver.log"); }
    // Waits at most `limit` until the whole screen shows `colour`.
    bool wait_for_colour(Rgb colour, std::chrono::milliseconds limit);
    // The children of the root named `name`, bottom to top: those shown,
    // or with `shown_only` false all of them.
    std::vector<unsigned long> windows_named(const std::string& name, bool shown_only = true);
    // Starts `brivel-desktop watch` on the private display (into m_saver)
    // and waits until it has set the X server's timeout; with `bus`, on
    // that session bus, else with none.
    void start_watch(const std::string& bus = "");
    // Another watcher on the same display, run to its end.
    std::optional<Exit> run_second_watcher(std::string& errors);
    // The saver the watcher runs now: its pid, or 0.
    pid_t saver_pid();
    // Waits at most `limit` for a saver other than `not_this` to run.
    pid_t wait_for_saver(std::chrono::milliseconds limit, pid_t not_this = 0);
    // Whether no saver starts within `span`.
    bool no_saver_for(std::chrono::milliseconds span);
    // What the watcher said on its standard error so far.
    std::string watch_errors() const { return saver_errors(); }
    void xset(const std::vector<std::string>& args);
    // Ends the watcher and the saver it left running, for a test that
    // starts another.
    void TearDownWatcher();

    std::filesystem::path windows() const { return m_dir.path() / "windows"; }

    // The system bus the watcher is given (DBUS_SYSTEM_BUS_ADDRESS); by
    // default one that is not there, so that no test reaches the
    // machine's own logind.
    std::string m_system_bus;
    // A descriptor of the test's that start_watch() lets the watcher
    // inherit (-1: none).
    int m_watch_inherits = -1;
};

// The watcher's tests on a private session bus of their own.
class WatchOnBus : public WatchOnXvfb {
protected:
    void SetUp() override;
    // A client, once the watcher answers on the bus.
    std::unique_ptr<ScreenSaverClient> client();

    std::optional<SessionBus> m_bus;
};

}  // namespace e2e
