// The Wayland display's connection to the compositor and the globals that
// every part of it shares: wl_compositor, wl_shm, the seat, xdg_wm_base
// (answering its pings), the session lock manager and wp_viewporter where
// the compositor has them, and the outputs (outputs.h).
//
// Waiting is the connection's: wait() reads the compositor's events,
// together with any other descriptors the display waits on, with
// libwayland's prepare_read / read_events protocol, so that no event is
// left queued unseen, and it sends what is queued, waiting for the socket
// to take more when it is full. Every event is dispatched to its object's
// listener before wait() returns.
#pragma once

#include "display/wayland/outputs.h"
#include "display/wayland/protocols.h"
#include "kernel/result.h"

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rt::wl {

// The path of the compositor's socket that libwayland connects to for
// WAYLAND_DISPLAY=`name` (wayland-0 when unset): an absolute name as it
// is, any other in XDG_RUNTIME_DIR.
std::string socket_path(const std::optional<std::string>& name, const std::optional<std::string>& runtime_dir);

class Connection {
public:
    // Connects to the compositor that the environment names and learns its
    // globals and outputs; fails with the reason when there is none, or it
    // lacks what every picture needs (a compositor, shared memory, an
    // output).
    static Result<std::unique_ptr<Connection>> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    wl_display* display() const { return m_display; }
    wl_compositor* compositor() const { return m_compositor.get(); }
    wl_shm* shm() const { return m_shm.get(); }
    // The user's seat (the first one announced), bound at the first call,
    // so that its owner's listener hears its first events; null where the
    // compositor has none.
    wl_seat* bind_seat();
    // Null where the compositor lacks them.
    xdg_wm_base* wm_base() const { return m_wm_base.get(); }
    ext_session_lock_manager_v1* lock_manager() const { return m_lock_manager.get(); }
    // Scales a surface's buffer to a size of its own (a black output's
    // one pixel); null where the compositor lacks it.
    wp_viewporter* viewporter() const { return m_viewporter.get(); }

    // The outputs in the order the compositor announced them; the first
    // ready one is the runtime's screen.
    const std::vector<std::unique_ptr<Output>>& outputs() const { return m_outputs; }
    Output* first_ready_output() const;
    // News of outputs: one that became ready (or changed), one about to go.
    std::function<void(Output&)> on_output_ready;
    std::function<void(Output&)> on_output_removed;

    // Waits until the compositor sends something, one of `extra` is ready
    // (their revents set), or `timeout_ms` passed (-1: no limit), and
    // dispatches what came; fails once the connection is lost.
    Status wait(std::span<pollfd> extra, int timeout_ms);
    // Sends the requests queued (without waiting for the socket).
    void flush();
    // Sends the requests and waits until the compositor has handled them
    // and every event they brought is dispatched.
    Status roundtrip();
    // Why the connection was lost, once it was.
    std::optional<std::string> lost() const;

private:
    Connection() = default;
    static const wl_registry_listener REGISTRY_LISTENER;
    static const xdg_wm_base_listener WM_BASE_LISTENER;
    void global(uint32_t name, const char* interface, uint32_t version);
    void global_remove(uint32_t name);

    wl_display* m_display = nullptr;
    Registry m_registry;
    Compositor m_compositor;
    Shm m_shm;
    SeatHandle m_seat;
    uint32_t m_seat_global = 0;
    uint32_t m_seat_version = 0;
    WmBase m_wm_base;
    XdgOutputManager m_xdg_outputs;
    LockManager m_lock_manager;
    Viewporter m_viewporter;
    std::vector<std::unique_ptr<Output>> m_outputs;
    bool m_flush_blocked = false;  // the socket was full: wait until it takes more
};

}  // namespace rt::wl
