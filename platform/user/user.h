// The window system: the state behind USER's part of windows.h.
//
// It holds the window manager, the message queue, the timers, the
// compositor, the activation and the input state, and it is the display's
// host: input arrives here and becomes messages. It stands on the module
// (resources, dialog templates), on GDI (which asks it where a window's
// context draws) and on the display it presents to. The API functions in
// user/ reach it through User::get().
#pragma once

#include <windows.h>

#include "display/display.h"
#include "gdi/gdi.h"
#include "kernel/installed.h"
#include "kernel/module.h"
#include "user/activation.h"
#include "user/compositor.h"
#include "user/help_state.h"
#include "user/hook_chain.h"
#include "user/icons.h"
#include "user/message_queue.h"
#include "user/timers.h"
#include "user/window_manager.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rt {

// What the user's hands are doing: the pointer and the keys. The windows
// that input goes to are the Activation's.
struct InputState {
    Point cursor;
    HCURSOR cursor_shape = 0;
    int show_count = 0;  // ShowCursor's counter; shown while >= 0
    std::array<bool, 256> keys{};
    bool pointer_check_pending = false;  // windows changed under the pointer
    // Double clicks.
    HWND last_down_window = 0;
    UINT last_down_message = 0;
    uint64_t last_down_time = 0;
    Point last_down_at;
    bool last_down_was_double = false;
    // The message last retrieved, for GetMessagePos, GetMessageTime and
    // TranslateMessage.
    MSG last_msg{};
    BYTE last_char = 0;
    // Beeps the program made (MessageBeep, and clicks a disabled window refused).
    unsigned beeps = 0;
};

// A pointer lent as a message's long parameter for the life of this object.
class FarPointer {
public:
    FarPointer(class User& rt, const void* p);
    ~FarPointer();
    FarPointer(const FarPointer&) = delete;
    FarPointer& operator=(const FarPointer&) = delete;
    LPARAM lparam() const { return m_token; }

private:
    class User& m_rt;
    LPARAM m_token;
};

// Counts of what the program holds, for leak checks.
struct LiveCounts {
    size_t windows = 0;
    size_t dcs = 0;
    size_t gdi_objects = 0;
    size_t proc_instances = 0;
    size_t timers = 0;
    size_t hooks = 0;
};

class User final : public DisplayHost, public WindowSurfaces, public Installed<User> {
public:
    User(Display& display, Module& module, Gdi& gdi);
    ~User() override;

    Display& display() { return m_display; }
    Module& module() { return m_module; }
    WindowManager& windows() { return m_windows; }
    const WindowManager& windows() const { return m_windows; }
    MessageQueue& queue() { return m_queue; }
    Timers& timers() { return m_timers; }
    const Timers& timers() const { return m_timers; }
    Gdi& gdi() { return m_gdi; }
    Compositor& compositor() { return m_compositor; }
    InputState& input() { return m_input; }
    Activation& activation() { return m_activation; }
    IconTable& icons() { return m_icons; }
    HelpState& help() { return m_help; }
    HookChain& msg_filters() { return m_msg_filters; }
    const HookChain& msg_filters() const { return m_msg_filters; }
    std::map<std::string, UINT>& registered_messages() { return m_registered_messages; }
    uint64_t now() { return m_display.now_ms(); }
    Rect screen_rect() const { return {0, 0, m_display.width(), m_display.height()}; }
    // What the program holds: windows, timers and hooks, and of GDI and the
    // module, contexts, objects and callback instances.
    LiveCounts live_counts() const;

    // The message loop's core: the next message that passes the filter.
    // With `wait`, blocks (without spinning) until there is one; returns
    // false without `wait` when there is none. Once the run is over (below)
    // it is WM_QUIT, whatever the filter.
    bool next_message(MSG& out, HWND filter, UINT min, UINT max, bool remove, bool wait);
    // The run is over when the display can give no more input: the exit
    // code it ends with. From then on every look into the queue finds
    // WM_QUIT with that code, so that the program's loop and every modal
    // loop within it unwind back out of WINMAIN.
    std::optional<int> end_code() const { return m_end_code; }
    // Sends a message to a window's procedure; 0 for a window that does not exist.
    LRESULT send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Window changes that the input side must follow.
    void window_shown_or_hidden(HWND hwnd);
    void update_cursor();
    void update_input_grab();

    // Far pointers. A message's long parameter is 32 bits, too narrow for a
    // pointer here; a pointer that travels in one (WM_SETTEXT's text, say)
    // is lent a 32-bit token for as long as the message is being handled.
    LPARAM lend_pointer(const void* p);
    void return_pointer(LPARAM token);
    void* far_pointer(LPARAM token) const;

    // The id of the display's window for `hwnd` (GetDisplayWindowId): the
    // top-level window's own, or one made over a child's client area, which
    // goes with the child (window_removed).
    std::optional<std::string> display_window_id(HWND hwnd);
    void window_removed(HWND hwnd);

    // Marks a top-level window's surface rectangle as changed on the screen.
    void surface_changed(const Window& top, const Rect& surface_rect);
    // Presents what changed.
    void flush();

    // DisplayHost.
    void deliver(const InputEvent& event) override;
    std::string dump_state() override;
    void invalidate_screen() override;
    void screen_will_change() override;
    bool write_profile(const std::string& section, const std::string& key, const std::string& value) override;

    // WindowSurfaces.
    std::optional<DrawTarget> window_target(const DeviceContext& dc) override;
    void surface_drawn(HWND top_level, const Rect& surface_rect) override;

private:
    // Turns the next raw input (or a pending pointer check) into messages.
    bool process_raw_input();
    void deliver_mouse(const InputEvent& event);
    void deliver_key(const InputEvent& event);
    void desktop_activated(HWND hwnd);
    void end_run(const EndOfInput& end);
    void post_mouse(UINT message, HWND target);
    WPARAM mouse_key_state() const;
    std::optional<MSG> take_paint(HWND filter);

    Display& m_display;
    Module& m_module;
    Gdi& m_gdi;
    WindowManager m_windows;
    MessageQueue m_queue;
    Timers m_timers;
    Compositor m_compositor;
    InputState m_input;
    Activation m_activation{*this};
    IconTable m_icons;
    HelpState m_help;
    HookChain m_msg_filters;
    std::map<std::string, UINT> m_registered_messages;  // upper-cased name
    std::deque<InputEvent> m_raw_input;                 // input not yet turned into messages
    std::vector<const void*> m_lent;                    // far pointers by token slot
    std::optional<int> m_end_code;
    std::set<uint16_t> m_host_windows;  // children that a window of the display stands over
};

}  // namespace rt
