// Where the watcher learns that the session has been idle for its delay:
// the X server's count (x_idle.h) or the Wayland compositor's
// (wayland_idle.h). The display counts, and tells on a connection of the
// watcher's own; nothing here looks at the input devices, so the watcher
// sleeps until something happens.
//
// The loop waits on fd() (after flush()), then calls read(), which hands
// over the notices that arrived without blocking. A count is re-armed by
// set_delay() (the settings changed) and reset_idle() (a saver ended, the
// bus asked, the last inhibit went): the delay then runs from now. When
// read() finds the connection cut, the loop calls reconnect() until it
// succeeds (the new connection counts the same delay) or gives up.
//
// A display whose settings other programs can change without a word (the
// X server's) is looked at again at deadline(): the loop waits until then
// at most and calls on_time(); what the source has to say of such a change
// goes to the lines given to tell().
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt::desktop {

// Why a display could not be watched, and whether that is because there
// was none to talk to at all (its variable unset, nothing answering there)
// rather than one that cannot count idle time.
struct IdleRefusal {
    std::string why;
    bool no_display = false;
};

class IdleSource {
public:
    struct Notice {
        bool forced = false;  // asked for by a client (`xset s activate`), not idleness
    };

    virtual ~IdleSource() = default;

    // The display's name (":0", "wayland-1") and what it is, for lines such
    // as "lost the X display :0".
    virtual const std::string& name() const = 0;
    virtual std::string what() const = 0;

    virtual int fd() const = 0;
    virtual void flush() = 0;
    // Appends the notices of the count running out; false when the
    // connection is lost.
    virtual bool read(std::vector<Notice>& notices) = 0;
    // Opens the connection again; whether it could.
    virtual bool reconnect() = 0;

    // Counts with this delay from now; none stops the count.
    virtual void set_delay(std::optional<unsigned> seconds) = 0;
    // Counts again from now, as if there had been input.
    virtual void reset_idle() = 0;
    // Puts back what the watcher changed on the display.
    virtual void restore() = 0;

    // How long the session has been idle, in seconds, as the display
    // counts it (input brings it back to 0); none where the display does not tell (the Wayland protocols only
    // say when a delay has run out).
    virtual std::optional<unsigned> idle_seconds() { return std::nullopt; }

    // What the display cannot hold, to say once when the watcher starts.
    virtual std::vector<std::string> warnings() const = 0;

    // Where the source's own lines go; before tell(), nowhere.
    virtual void tell(std::function<void(const std::string&)>) {}
    // When on_time() is due even with nothing to read (none: never).
    virtual std::optional<std::chrono::steady_clock::time_point> deadline() const { return std::nullopt; }
    virtual void on_time(std::chrono::steady_clock::time_point) {}
};

}  // namespace rt::desktop
