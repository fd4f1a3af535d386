// The lock on Wayland (see saver_lock.h): the saver takes the compositor's
// session lock (ext-session-lock-v1) on every output itself, its input
// comes from the compositor, and the compositor keeps the outputs covered
// when it ends, until the next saver takes the lock over. So the watcher
// makes no cover, takes no grab and forwards nothing: this lock is the
// loop's bookkeeping only, and the saver gets no window to draw in.
#pragma once

#include "desktop/saver_lock.h"

namespace rt::desktop {

class CompositorLock final : public SaverLock {
public:
    bool shown() const override { return m_shown; }
    bool show() override {
        m_shown = true;
        return true;
    }
    void hide() override {
        m_shown = false;
        m_saver = false;
    }

    std::vector<int> fds() const override { return {}; }
    void dispatch() override {}
    std::optional<Clock::time_point> deadline() const override { return std::nullopt; }
    void on_time(Clock::time_point) override {}

    bool prepare_saver(SaverStart& start) override {
        start.window.reset();
        m_saver = m_shown;
        return m_shown;
    }
    void drop_saver() override { m_saver = false; }
    bool saver_place_lost() override { return false; }
    // What holds the outputs is the saver's lock: while one runs, the
    // compositor keeps them covered even if the watcher's connection goes.
    bool holds_display() const override { return m_saver; }

    // There is no surface of the watcher's to show it on; the loop says it
    // on standard error as well.
    void set_line(const std::string&) override {}

private:
    bool m_shown = false;
    bool m_saver = false;
};

}  // namespace rt::desktop
