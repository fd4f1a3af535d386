// The freedesktop screen-saver service on the session bus, through which
// programs (a video player, a presentation) keep the saver from starting:
//
//   org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver and at
//   /ScreenSaver (the older path some programs still call)
//     Inhibit(s application, s reason) -> u cookie
//     UnInhibit(u cookie)
//     SimulateUserActivity()
//     GetActive() -> b
//     SetActive(b) -> b          whether the request was carried out
//     Lock()                     the protected saver, now (an error says
//                                why not)
//     GetActiveTime() -> u       seconds the saver has been running, 0
//                                when none runs
//     GetSessionIdleTime() -> u  seconds the session has been idle, as the
//                                display counts (NotSupported where it
//                                does not tell)
//     signal ActiveChanged(b)
//
// The same methods answer as org.gnome.ScreenSaver at /org/gnome/ScreenSaver,
// under that name too unless another program holds it: xdg-screensaver,
// on a desktop it does not know, locks through that name (its
// org.freedesktop path does not tell whether the lock worked).
//
// Lock is what `brivel-desktop lock` and xdg-screensaver call: it answers
// only once the saver that runs in the lock, told to ask for the password,
// has said that it shows (tell_lock()), so that a caller told success
// leaves no open desk behind; a lock that goes before that answers an
// error.
//
// An inhibit lasts until UnInhibit with its cookie, or until the program
// that holds it leaves the bus (its unique name's NameOwnerChanged), so a
// player that crashes does not keep the saver away for good. A cookie is
// the holder's own: another program's UnInhibit with it does nothing.
#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rt::desktop {

// What the service asks of the watcher.
struct BusHooks {
    std::function<bool()> active;                 // a saver runs
    std::function<bool(bool)> set_active;         // start or end it; whether done
    std::function<void()> user_activity;          // count the idle time anew
    std::function<void(bool)> inhibited_changed;  // the first came or the last went
    std::function<std::optional<std::string>()> lock;  // lock now; why not, when not
    std::function<bool()> covering;                    // the saver of the lock shows
    std::function<unsigned()> active_seconds;          // 0 while no saver runs
    std::function<std::optional<unsigned>()> idle_seconds;  // none: the display does not tell
};

class ScreenSaverBus {
public:
    // The service on the session bus, or null after one line on `err`
    // saying there is none.
    static std::unique_ptr<ScreenSaverBus> open(BusHooks hooks, std::ostream& err);
    ~ScreenSaverBus();
    ScreenSaverBus(const ScreenSaverBus&) = delete;
    ScreenSaverBus& operator=(const ScreenSaverBus&) = delete;

    // What to wait on: the fd, its poll events, and when to come back
    // even without them (none: no time limit).
    int fd() const;
    short events() const;
    std::optional<std::chrono::steady_clock::time_point> deadline() const;
    // Handles what has arrived. False when the bus is gone (which it has
    // said on `err`): the service then ends, and with it every inhibit.
    bool process(std::ostream& err);

    bool inhibited() const { return !m_inhibits.empty(); }
    void emit_active_changed(bool active);
    // Answers the Lock calls that wait: done once the saver `covering`,
    // an error once the lock is no longer `up`.
    void tell_lock(bool up, bool covering);

private:
    struct Inhibit {
        std::string holder;  // unique bus name
        std::string application;
        std::string reason;
    };

    explicit ScreenSaverBus(BusHooks hooks) : m_hooks(std::move(hooks)) {}
    static int on_inhibit(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_uninhibit(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_activity(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_get_active(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_set_active(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_lock(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_active_time(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_idle_time(sd_bus_message* m, void* self, sd_bus_error* error);
    static int on_owner_changed(sd_bus_message* m, void* self, sd_bus_error* error);

    // Watches `holder` for its leaving; false when it has left already.
    bool watch_holder(const std::string& holder);
    void drop_holder(const std::string& holder);
    void erase_inhibit(std::map<uint32_t, Inhibit>::iterator it);

    BusHooks m_hooks;
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_objects[3] = {nullptr, nullptr, nullptr};
    std::map<uint32_t, Inhibit> m_inhibits;
    std::map<std::string, sd_bus_slot*> m_holder_matches;
    uint32_t m_next_cookie = 1;
    std::vector<sd_bus_message*> m_pending_locks;  // Lock calls, held until answered
};

}  // namespace rt::desktop
