// The lock over the X screen while a saver runs under the watcher: two
// black covers (lock_cover.h), each on a connection of its own, so that a
// client that kills one connection (XKillClient, as `xkill` does) or
// destroys one window still leaves the other over the screen. The top one
// holds the saver's window; one of the two connections holds the keyboard
// and pointer grabs, and when it dies the other takes them at once. A lost
// connection is opened again and its cover made again at once (beneath the
// other), and when that is refused it is tried again every 10 ms; a cover
// that another window lies over is raised again, unless that window keeps
// coming back over it (another locker that raises itself whenever it is
// covered, x11/rivalry.h): then the covers stay mapped beneath it, said
// once, until it goes. The grabs are taken again every 100 ms too: a
// server may drop them without a word. A grab that another program holds
// is asked for again every 10 ms at first, then four times a second, and
// at once when the server tells of a grab ended or a window gone.
//
// The input the grabs bring goes to `input` as the channel's records, the
// pointer relative to the saver's window. It is the X11 kind of the
// watcher's lock (saver_lock.h).
#pragma once

#include "desktop/lock_cover.h"
#include "desktop/saver_lock.h"
#include "kernel/lock_wire.h"
#include "x11/rivalry.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt::desktop {

class ScreenLock final : public SaverLock {
public:
    using Say = std::function<void(const std::string&)>;
    using Input = std::function<void(const lock::InputMessage&)>;

    ScreenLock(std::string display, Say say, Input input);
    ~ScreenLock() override;
    ScreenLock(const ScreenLock&) = delete;
    ScreenLock& operator=(const ScreenLock&) = delete;

    bool shown() const override { return m_shown; }
    // Puts both covers up and takes the grabs; whether a cover could be made.
    bool show() override;
    void hide() override;

    // The connections to wait on.
    std::vector<int> fds() const override;
    // Handles what has arrived on them; opens lost ones again.
    void dispatch() override;
    std::optional<Clock::time_point> deadline() const override;
    void on_time(Clock::time_point now) override;

    // The saver's window on the top cover, made anew (false when there is
    // no cover to make it on), and dropped.
    bool prepare_saver(SaverStart& start) override;
    void drop_saver() override;
    // Whether the saver's window went since it was made.
    bool saver_place_lost() override;
    // While a connection of the lock's is open.
    bool holds_display() const override { return !fds().empty(); }
    // Whether both grabs are held.
    bool grabbed() const;

    void set_line(const std::string& line) override;

private:
    void dispatch_once();
    void reopen();
    void take_grabs();
    void restack();
    void forward(const _XEvent& event);
    LockCover* top() const { return m_covers[m_top].get(); }

    std::string m_display;
    Say m_say;
    Input m_input;
    CoverHooks m_hooks;
    std::array<std::unique_ptr<LockCover>, 2> m_covers;
    int m_top = 0;
    int m_holder = 0;
    bool m_shown = false;
    bool m_window_lost = false;
    unsigned m_told = 0;
    std::string m_line;
    std::optional<Clock::time_point> m_retry_at;
    std::optional<Clock::time_point> m_check_at;  // the grabs taken again
    std::optional<Clock::time_point> m_grab_retry_at;   // a grab refused asked for again
    std::optional<Clock::time_point> m_refused_since;  // a grab refused since
    x11::Rivalry m_rivalry;
};

}  // namespace rt::desktop
