// The display on a Wayland compositor, through libwayland-client: pictures
// in shared memory (wl_shm), the seat's keyboard through xkbcommon and its
// pointer as input, the monotonic clock as time. The runtime's screen is
// the first output the compositor announces, at its logical size, or for a
// saver at its own pixels (its logical size times its wl_output.scale,
// output_layout.h); the other outputs lie around it as the compositor lays
// them out.
//
// How the program's windows reach the compositor is the display's session
// (session.h), chosen at each arrangement: while a window of the program
// covers the screen (a running saver) a session lock on every output
// (covering_session.h), or, where the compositor has no session lock, a
// full-screen toplevel on every output (fullscreen_session.h); any other
// arrangement the session of the desktop's windows. The display keeps what
// they share: the connection and its globals, the seat, the screen canvas
// that the runtime composes into, the outputs' layout, and the channel to a
// locker that started the saver (locker_link.h), waited on with the
// compositor's socket.
#pragma once

#include "display/display.h"
#include "display/wayland/connection.h"
#include "display/wayland/input_queue.h"
#include "display/wayland/locker_link.h"
#include "display/wayland/output_layout.h"
#include "display/wayland/seat.h"
#include "display/wayland/session.h"

#include <memory>
#include <optional>
#include <string>

namespace rt {

class WaylandDisplay final : public Display, private wl::SeatHost {
public:
    // Connects to the compositor that WAYLAND_DISPLAY names; null, after
    // one line on stderr, when it cannot be reached. A `saver`'s screen is
    // at the first output's own pixels.
    static std::unique_ptr<WaylandDisplay> open(bool saver = false);

    explicit WaylandDisplay(std::unique_ptr<wl::Connection> connection, bool saver = false);
    ~WaylandDisplay() override;

    int width() const override { return m_screen.width(); }
    int height() const override { return m_screen.height(); }
    Point pixel_size() const override { return m_pixel_size; }
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    Canvas& screen() override;
    Rect pointer_bounds() const override;
    void present(std::span<const Rect> dirty) override;
    void present_window(const TopWindow& window, std::span<const Rect> dirty) override;

    uint64_t now_ms() override { return wl::monotonic_ms(); }
    bool wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) override;
    EndOfInput end_of_input() const override { return m_end.value_or(EndOfInput{}); }
    void poll(DisplayHost& host) override;

    Point initial_cursor() override;
    bool pointer_known() const override;
    void set_cursor_visible(bool visible) override { m_seat.set_pointer_visible(visible); }
    // A Wayland client cannot move the pointer.
    void warp_cursor(int, int) override {}
    // The session lock holds the input while it covers the screen.
    void set_input_grab(bool) override {}
    std::string display_name() const override { return m_name; }
    std::string lock_failure() override;
    std::optional<std::string> native_window(uint16_t window) override { return m_session->native_window(window); }
    std::optional<std::string> host_window(uint16_t window, uint16_t key, const Rect& area) override {
        return m_session->host_window(window, key, area);
    }
    void end_host_window(uint16_t key) override { m_session->end_host_window(key); }

private:
    wl::SessionContext context();
    // The session that shows an arrangement that does (not) cover.
    std::unique_ptr<wl::Session> make_session(bool covered);
    // One wait on the compositor and the locker, at most `timeout_ms`;
    // false once the input ended.
    bool pump(int timeout_ms);
    bool deliver(DisplayHost& host);

    // SeatHost
    std::optional<Point> locate(wl_surface* surface, double x, double y) override {
        return m_session->locate(surface, x, y);
    }
    void keyboard_focus(wl_surface* surface, bool entered) override { m_session->keyboard_focus(surface, entered); }
    void pointer_entered(wl_surface*, uint32_t) override {}
    void button_changed(uint32_t serial, bool press) override { m_session->button_changed(serial, press); }
    void key_pressed(uint32_t serial) override { m_session->key_pressed(serial); }

    std::unique_ptr<wl::Connection> m_connection;
    uint32_t m_screen_output = 0;
    std::optional<int> m_scale_setting;  // BRIVEL_SCALE's, read once
    wl::OutputLayout m_layout;
    Canvas m_screen;
    Point m_pixel_size;  // the first output's own pixels
    Canvas m_no_screen;
    Presentation m_presentation = Presentation::composed;
    wl::InputQueue m_input;
    wl::InputSeat m_seat;
    std::optional<wl::LockerLink> m_locker;
    std::unique_ptr<wl::Session> m_session;
    std::string m_name;
    std::optional<EndOfInput> m_end;
};

// The display on the Wayland compositor; null, after one line on stderr,
// when there is none to reach.
std::unique_ptr<Display> open_wayland_display(bool saver = false);

}  // namespace rt
