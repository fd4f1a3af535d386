// The desk that a lock keeps from a passer-by: a desktop in one colour of
// its own, with a terminal on it that holds the keyboard focus, and a
// camera that looks at the whole screen as often as the X server lets it
// and counts every picture in which any of the desk shows. Each works on a
// connection of its own, from a thread of its own.
#pragma once

#include "e2e/image.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

struct _XDisplay;

namespace e2e {

// The desk's colour: none of the sixteen colours the saver draws with.
inline constexpr Rgb DESK = rgb(40, 210, 90);

// Screenshots of the root window, one after another (XGetImage of the
// whole screen, a few milliseconds each), counting those that show the
// desk's colour anywhere. Counting starts at count() and stops at stop().
class DeskCamera {
public:
    using Clock = std::chrono::steady_clock;

    explicit DeskCamera(const std::string& display);
    ~DeskCamera();
    DeskCamera(const DeskCamera&) = delete;
    DeskCamera& operator=(const DeskCamera&) = delete;

    bool ok() const { return m_display != nullptr; }
    // Starts the count anew, and stops it.
    void count();
    void stop() { m_counting = false; }
    int frames() const { return m_frames; }
    int desk_frames() const { return m_desk_frames; }
    // The most desk pixels one counted picture showed.
    int most_desk_pixels() const { return m_most; }
    // When the last counted picture that showed the desk was taken (its
    // request's end), or the epoch when none did.
    Clock::time_point last_desk_frame() const { return Clock::time_point(Clock::duration(m_last_desk)); }
    // Waits, at most `limit`, for a picture taken after this call that
    // shows nothing but the desk (whether counting or not).
    bool wait_for_whole_desk(std::chrono::milliseconds limit);
    // Waits, at most `limit`, for a picture taken after this call in
    // which `test(desk pixels)` holds.
    template <class Test>
    bool wait_for(Test test, std::chrono::milliseconds limit);

private:
    void run();
    _XDisplay* m_display = nullptr;
    unsigned long m_desk_pixel = 0;
    int m_width = 0, m_height = 0;
    std::atomic<bool> m_stop{false}, m_counting{false};
    std::atomic<int> m_frames{0}, m_desk_frames{0}, m_most{0};
    std::atomic<Clock::rep> m_last_desk{0};
    // The newest picture: its number and how many desk pixels it showed.
    std::atomic<long> m_shot{0};
    std::atomic<int> m_shot_desk{-1};
    std::thread m_thread;
};

template <class Test>
bool DeskCamera::wait_for(Test test, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    // The picture under way may have been asked for before the call.
    const long after = m_shot + 1;
    do {
        if (m_shot > after && test(m_shot_desk.load())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < until);
    return false;
}

// A terminal in the desk's colour over the whole screen, asking a window
// manager for full screen, with the keyboard focus: it counts every key
// press that reaches it.
class Terminal {
public:
    explicit Terminal(const std::string& display);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool ok() const { return m_display != nullptr; }
    unsigned long window() const { return m_window; }
    int keys() const { return m_keys; }
    // Whether it is mapped and has had the focus since.
    bool focused() const { return m_focused; }

private:
    void run();
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    std::atomic<bool> m_stop{false}, m_focused{false};
    std::atomic<int> m_keys{0};
    std::thread m_thread;
};

}  // namespace e2e
