// The lock the watcher holds around every saver it starts, as the loop
// sees it: put up when a saver is to start, taken down only when a saver
// proved an unlock (lock_guesses.h) or the watcher ends. Two kinds:
//
//   X11 (screen_lock.h): the watcher holds the screen itself, with covers
//   and grabs, gives the saver a window to draw in and forwards it the
//   input the grabs bring.
//   Wayland (compositor_lock.h): the saver takes the compositor's session
//   lock itself and its input from the compositor; the compositor keeps
//   every output covered while no saver runs, and the next saver takes the
//   lock over. The watcher holds nothing but the bookkeeping.
//
// The loop waits on fds() as well, calls dispatch() after each wait and
// on_time() at deadline().
#pragma once

#include "desktop/saver_process.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace rt::desktop {

class SaverLock {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~SaverLock() = default;

    virtual bool shown() const = 0;
    // Puts the lock up; whether it could be.
    virtual bool show() = 0;
    virtual void hide() = 0;

    virtual std::vector<int> fds() const = 0;
    virtual void dispatch() = 0;
    virtual std::optional<Clock::time_point> deadline() const = 0;
    virtual void on_time(Clock::time_point now) = 0;

    // Makes the place where the next saver runs and puts it in `start`
    // (the X window, or none); false when it cannot be made now.
    virtual bool prepare_saver(SaverStart& start) = 0;
    // The saver ended: its place goes.
    virtual void drop_saver() = 0;
    // Whether the saver's place went while it ran (it is then started
    // again).
    virtual bool saver_place_lost() = 0;
    // Whether the watcher itself still holds the display locked: while it
    // does, a lost idle connection does not end the watcher.
    virtual bool holds_display() const = 0;

    // A line to show on the lock while no saver shows (why none does).
    virtual void set_line(const std::string& line) = 0;
};

}  // namespace rt::desktop
