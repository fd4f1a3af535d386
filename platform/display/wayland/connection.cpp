/*
 * Connects to the compositor, binds the globals the display uses and pumps its events. open()
 * attaches the registry listener and makes round trips, in which libwayland calls global() through
 * the static listener tables, with the Connection as their data, to fill the handles and
 * m_outputs. Later wait() and roundtrip() dispatch events, so the output callbacks run inside
 * those calls, and lost() words their failures.
 */
#include "display/wayland/connection.h"

#include "kernel/environment.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rt::wl {
namespace {

// Binds the lower of the two versions: more than was offered is a protocol error, and more than
// `wanted` could bring events that the listeners do not handle. Offered 6 and wanted 4 give 4. The
// cast is unchecked, so T must be the type that `interface` describes.
template <class T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

}  // namespace

// open() uses this only to word its failure; libwayland finds the socket by itself.
std::string socket_path(const std::optional<std::string>& name, const std::optional<std::string>& runtime_dir) {
    const std::string socket = name.value_or("wayland-0");
    if (socket.front() == '/') return socket;
    return runtime_dir.value_or("") + "/" + socket;
}

Result<std::unique_ptr<Connection>> Connection::open() {
    const std::optional<std::string> name = environment::value(environment::WAYLAND_DISPLAY);
    // The constructor is private, out of make_unique's reach. From here an early return runs the
    // destructor, which copes with a null display and with handles not yet filled.
    std::unique_ptr<Connection> c(new Connection);
    c->m_display = wl_display_connect(name ? name->c_str() : nullptr);
    if (!c->m_display)
        return fail("cannot connect to the Wayland compositor at " +
                    socket_path(name, environment::value(environment::XDG_RUNTIME_DIR)) + ": " + std::strerror(errno));
    c->m_registry.reset(wl_display_get_registry(c->m_display));
    // The listener has to be attached before the first round trip, or the announcements would be
    // dropped. Its data pointer stays valid when the unique_ptr is handed to the caller, since the
    // object itself does not move.
    wl_registry_add_listener(c->m_registry.get(), &REGISTRY_LISTENER, c.get());
    // The globals, then the outputs' descriptions that binding them brought.
    for (int i = 0; i < 2; ++i)
        if (Status s = c->roundtrip(); !s) return fail(s.why());
    if (!c->m_compositor || !c->m_shm) return fail("the Wayland compositor offers no wl_compositor or wl_shm");
    if (!c->first_ready_output()) return fail("the Wayland compositor has no output");
    return c;
}

Connection::~Connection() {
    // Every proxy has to go before the display is disconnected. Members are destroyed only after
    // this body, which would be too late, so they are reset by hand; the flush then sends the
    // requests this queued.
    m_outputs.clear();
    m_viewporter.reset();
    m_lock_manager.reset();
    m_xdg_outputs.reset();
    m_wm_base.reset();
    m_seat.reset();
    m_shm.reset();
    m_compositor.reset();
    m_registry.reset();
    if (m_display) {
        wl_display_flush(m_display);
        wl_display_disconnect(m_display);
    }
}

void Connection::global(uint32_t name, const char* interface, uint32_t version) {
    wl_registry* r = m_registry.get();
    const std::string_view what = interface;
    // Names are compared by their text. The tests for an empty handle keep the first global of
    // each kind, while every output is taken.
    if (what == wl_compositor_interface.name && !m_compositor) {
        m_compositor.reset(bind<wl_compositor>(r, name, &wl_compositor_interface, version, 4));
    } else if (what == wl_shm_interface.name && !m_shm) {
        m_shm.reset(bind<wl_shm>(r, name, &wl_shm_interface, version, 1));
    } else if (what == wl_seat_interface.name && !m_seat_global) {
        m_seat_global = name;
        m_seat_version = version;
    } else if (what == xdg_wm_base_interface.name && !m_wm_base) {
        m_wm_base.reset(bind<xdg_wm_base>(r, name, &xdg_wm_base_interface, version, 2));
        xdg_wm_base_add_listener(m_wm_base.get(), &WM_BASE_LISTENER, this);
    } else if (what == zxdg_output_manager_v1_interface.name && !m_xdg_outputs) {
        m_xdg_outputs.reset(bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, version, 3));
        // Outputs bound before the manager came get their description now.
        for (auto& o : m_outputs)
            o->use_xdg(m_xdg_outputs.get());
    } else if (what == ext_session_lock_manager_v1_interface.name && !m_lock_manager) {
        m_lock_manager.reset(
            bind<ext_session_lock_manager_v1>(r, name, &ext_session_lock_manager_v1_interface, version, 1));
    } else if (what == wp_viewporter_interface.name && !m_viewporter) {
        m_viewporter.reset(bind<wp_viewporter>(r, name, &wp_viewporter_interface, version, 1));
    } else if (what == wl_output_interface.name) {
        auto* output = bind<wl_output>(r, name, &wl_output_interface, version, 4);
        auto& o = m_outputs.emplace_back(std::make_unique<Output>(name, output, m_xdg_outputs.get()));
        // on_output_ready is looked up at each change, so it may be set after open(). Outputs that
        // became ready during open() were not reported through it and are found in outputs().
        o->on_change = [this](Output& changed) {
            if (on_output_ready) on_output_ready(changed);
        };
    }
}

void Connection::global_remove(uint32_t name) {
    auto it = std::find_if(m_outputs.begin(), m_outputs.end(), [name](const auto& o) { return o->global() == name; });
    if (it == m_outputs.end()) return;
    // The callback comes before the erase, so the Output is still alive and listed while it runs;
    // pointers to it are dead afterwards. An output that never became ready goes without news.
    if ((*it)->ready() && on_output_removed) on_output_removed(**it);
    m_outputs.erase(it);
}

wl_seat* Connection::bind_seat() {
    // A global name of 0 stands for no seat announced; later calls return the proxy already bound.
    if (!m_seat && m_seat_global)
        m_seat.reset(bind<wl_seat>(m_registry.get(), m_seat_global, &wl_seat_interface, m_seat_version, 5));
    return m_seat.get();
}

Output* Connection::first_ready_output() const {
    for (const auto& o : m_outputs)
        if (o->ready()) return o.get();
    return nullptr;
}

Status Connection::wait(std::span<pollfd> extra, int timeout_ms) {
    // prepare_read refuses while events are still queued, so they are dispatched until it
    // succeeds. From then on the announced read has to end in read_events or cancel_read,
    // whichever way the poll goes.
    while (wl_display_prepare_read(m_display) != 0)
        if (wl_display_dispatch_pending(m_display) < 0) return fail(lost().value_or("the compositor is gone"));
    flush();
    std::vector<pollfd> fds;
    fds.reserve(extra.size() + 1);
    // The display takes slot 0, so extra[i] is at i + 1. POLLOUT is asked for only after a flush
    // that found the socket full; otherwise a writable socket would end every poll at once.
    fds.push_back({wl_display_get_fd(m_display), static_cast<short>(POLLIN | (m_flush_blocked ? POLLOUT : 0)), 0});
    for (const pollfd& e : extra) fds.push_back({e.fd, e.events, 0});
    const int ready = poll(fds.data(), fds.size(), timeout_ms);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(m_display) < 0) return fail(lost().value_or("the compositor is gone"));
    } else {
        wl_display_cancel_read(m_display);
    }
    if (ready > 0 && (fds[0].revents & POLLOUT)) flush();
    // After a timeout or a failed poll the callers' revents are cleared, so that no old readiness
    // is taken for new.
    for (size_t i = 0; i < extra.size(); ++i) extra[i].revents = ready > 0 ? fds[i + 1].revents : 0;
    // read_events only queues what it read; the listeners run here.
    if (wl_display_dispatch_pending(m_display) < 0) return fail(lost().value_or("the compositor is gone"));
    return {};
}

void Connection::flush() {
    // Only EAGAIN means a full socket; after any other failure wait() does not ask for POLLOUT.
    m_flush_blocked = wl_display_flush(m_display) < 0 && errno == EAGAIN;
}

Status Connection::roundtrip() {
    if (wl_display_roundtrip(m_display) < 0) return fail(lost().value_or("the compositor is gone"));
    return {};
}

std::optional<std::string> Connection::lost() const {
    const int error = wl_display_get_error(m_display);
    if (error == 0) return std::nullopt;
    if (error == EPROTO) return "the Wayland compositor ended the connection for a protocol error";
    return std::string("the connection to the Wayland compositor was lost: ") + std::strerror(error);
}

const wl_registry_listener Connection::REGISTRY_LISTENER = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface,
                 uint32_t version) { static_cast<Connection*>(data)->global(name, interface, version); },
    .global_remove = [](void* data, wl_registry*, uint32_t name) { static_cast<Connection*>(data)->global_remove(name); },
};

// The pong carries the ping's serial and goes out with the next flush, so a program that stays
// away from wait() for long may be taken for hung.
const xdg_wm_base_listener Connection::WM_BASE_LISTENER = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

}  // namespace rt::wl
