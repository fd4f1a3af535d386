// Another program on the same X display, doing what a person at the desk
// could make a program do to get past a running saver: take the keyboard or
// the pointer, steal the focus, send the saver made-up events, and hide,
// move, resize or cover its window. Each runs on a connection of its own.
#pragma once

#include "e2e/x11_screenshot.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

struct _XDisplay;

namespace e2e {

// Tries to grab the keyboard and the pointer every `period`, from its own
// thread, until it goes; a grab it gets is let go of at once.
class GrabProbe {
public:
    explicit GrabProbe(const std::string& display, std::chrono::milliseconds period = std::chrono::milliseconds(100));
    ~GrabProbe();
    GrabProbe(const GrabProbe&) = delete;
    GrabProbe& operator=(const GrabProbe&) = delete;

    bool ok() const { return m_display != nullptr; }
    int attempts() const { return m_attempts; }
    int keyboard_taken() const { return m_keyboard; }
    int pointer_taken() const { return m_pointer; }

private:
    void run();
    _XDisplay* m_display = nullptr;
    std::chrono::milliseconds m_period;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_attempts{0}, m_keyboard{0}, m_pointer{0};
    std::thread m_thread;
};

// A window of its own that sets the input focus to itself every 50 ms and
// counts the keys that reach it.
class FocusThief {
public:
    explicit FocusThief(const std::string& display);
    ~FocusThief();
    FocusThief(const FocusThief&) = delete;
    FocusThief& operator=(const FocusThief&) = delete;

    bool ok() const { return m_display != nullptr; }
    int steals() const { return m_steals; }
    int keys_received() const { return m_keys; }

private:
    void run();
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_steals{0}, m_keys{0};
    std::thread m_thread;
};

// Requests about someone else's window, from a connection of its own.
class WindowAttacker {
public:
    explicit WindowAttacker(const std::string& display);
    ~WindowAttacker();
    WindowAttacker(const WindowAttacker&) = delete;
    WindowAttacker& operator=(const WindowAttacker&) = delete;

    bool ok() const { return m_display != nullptr; }
    // Made-up events sent to the window (XSendEvent): a press and a release
    // of a mouse button, of a key.
    void send_click(unsigned long window, unsigned button);
    void send_key(unsigned long window);
    void unmap(unsigned long window);
    // Ends the connection that made the window (XKillClient), and
    // destroys the window.
    void kill_client(unsigned long window);
    void destroy(unsigned long window);
    void move_resize(unsigned long window, int x, int y, int width, int height);
    // Asks the window manager to iconify it.
    void iconify(unsigned long window);
    // Maps a green window of its own over the given place: one that no
    // window manager handles, or (without override_redirect) one that asks
    // a window manager to keep it above the others. Its id.
    unsigned long cover(int x, int y, int width, int height, bool override_redirect);

private:
    _XDisplay* m_display = nullptr;
};

// Another locker's way with the screen: a window of its own over the whole
// screen that no window manager handles (magenta, WM_CLASS "rival",
// "Rival", named "rival locker"), raised again, from its own thread,
// whenever it is covered (a VisibilityNotify) or another window is mapped
// or restacked on the root; with `grab`, holding the keyboard and the
// pointer, taken before its window shows. leave() (or its end) destroys
// the window and lets go of the grabs.
class RaisingRival {
public:
    RaisingRival(const std::string& display, bool grab);
    ~RaisingRival() { leave(); }
    RaisingRival(const RaisingRival&) = delete;
    RaisingRival& operator=(const RaisingRival&) = delete;

    bool ok() const { return m_window != 0; }
    unsigned long window() const { return m_window; }
    // Whether both grabs were granted.
    bool grabbed() const { return m_grabbed; }
    // How often it found itself covered (and raised itself again).
    int covered() const { return m_covered; }
    void leave();

private:
    void run();
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0;
    bool m_grabbed = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_covered{0};
    std::thread m_thread;
};

// Moves the windows into a window of a new connection of its own, which
// covers the screen, and ends that connection: the X server destroys its
// window and everything in it.
void reparent_and_leave(const std::string& display, const std::vector<unsigned long>& windows);

// Connections to the X server, opened until it turns them away, so that
// no other program can connect; all closed when it goes.
class ConnectionHog {
public:
    explicit ConnectionHog(const std::string& display) : m_name(display) {}
    ~ConnectionHog() { release(); }
    ConnectionHog(const ConnectionHog&) = delete;
    ConnectionHog& operator=(const ConnectionHog&) = delete;

    // Keeps connecting for `span` (taking each slot that comes free
    // meanwhile); how many connections it holds.
    size_t take_all(std::chrono::milliseconds span);
    size_t held() const { return m_held.size(); }
    void release();

private:
    std::string m_name;
    std::vector<_XDisplay*> m_held;
};

}  // namespace e2e
