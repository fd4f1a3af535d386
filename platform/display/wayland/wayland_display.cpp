// Bringing up the Wayland display, choosing its session at each
// arrangement, and its waiting: the compositor's socket and the locker's
// channel in one poll, with the next timer or key repeat as its deadline.
#include "display/wayland/wayland_display.h"

#include "display/wayland/covering_session.h"
#include "display/wayland/desktop_windows_session.h"
#include "display/wayland/fullscreen_session.h"
#include "display/ui_scale.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <algorithm>

namespace rt {
namespace {

// Coordinates of the programs the runtime runs are signed 16-bit: a
// larger output is cut to it.
constexpr int MAX_COORDINATE = 32767;

std::string no_display(std::string_view reason) {
    return "no display available (" + std::string(reason) + "); set BRIVEL_DISPLAY=headless to run without one";
}

}  // namespace

std::unique_ptr<Display> open_wayland_display(bool saver) {
    return WaylandDisplay::open(saver);
}

std::unique_ptr<WaylandDisplay> WaylandDisplay::open(bool saver) {
    Result<std::unique_ptr<wl::Connection>> connection = wl::Connection::open();
    if (!connection) {
        say(no_display(connection.why()));
        return nullptr;
    }
    return std::make_unique<WaylandDisplay>(std::move(*connection), saver);
}

WaylandDisplay::WaylandDisplay(std::unique_ptr<wl::Connection> connection, bool saver)
    : m_connection(std::move(connection)), m_seat(m_connection->bind_seat(), m_input, *this) {
    const wl::Output* first = m_connection->first_ready_output();
    const Rect place = first->rect();
    m_screen_output = first->global();
    // The output's scale came before its description ended (wl_output's
    // scale precedes its done), so it is known here; a saver keeps it.
    m_pixel_size = {std::min(place.width() * first->scale(), MAX_COORDINATE),
                    std::min(place.height() * first->scale(), MAX_COORDINATE)};
    const int scale = saver ? first->scale() : 1;
    m_layout = wl::OutputLayout(place, scale);
    m_screen = saver ? Canvas(m_pixel_size.x, m_pixel_size.y)
                     : Canvas(std::min(place.width(), MAX_COORDINATE), std::min(place.height(), MAX_COORDINATE));
    m_scale_setting = ui_scale_setting();
    m_name = wl::socket_path(environment::value(environment::WAYLAND_DISPLAY),
                             environment::value(environment::XDG_RUNTIME_DIR));
    if (LockChannel* channel = LockChannel::get()) m_locker.emplace(*channel);
    m_session = std::make_unique<wl::UnshownSession>(context());
    m_connection->on_output_ready = [this](wl::Output& output) { m_session->output_ready(output); };
    m_connection->on_output_removed = [this](wl::Output& output) { m_session->output_removed(output); };
    // The seat's keyboard and pointer.
    (void)m_connection->roundtrip();
}

WaylandDisplay::~WaylandDisplay() {
    // The session goes before the connection; one that still covers the
    // screen leaves its lock in place (covering_session.h).
    m_session.reset();
    m_connection->on_output_ready = nullptr;
    m_connection->on_output_removed = nullptr;
}

wl::SessionContext WaylandDisplay::context() {
    return wl::SessionContext{*m_connection, m_input, m_screen, m_layout, m_screen_output, m_scale_setting};
}

std::unique_ptr<wl::Session> WaylandDisplay::make_session(bool covered) {
    if (!covered) return std::make_unique<wl::DesktopWindowsSession>(context());
    if (m_connection->lock_manager()) return std::make_unique<wl::CoveringSession>(context());
    return std::make_unique<wl::FullscreenSession>(context());
}

Presentation WaylandDisplay::arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) {
    if (!m_session->shows(covered)) {
        // The session that shows it comes up before the one that does not
        // lets go, so that the desktop does not show in between.
        std::unique_ptr<wl::Session> next = make_session(covered);
        m_presentation = next->arrange(windows, active, covered);
        m_session->finish();
        m_session = std::move(next);
        m_session->started();
    } else {
        m_presentation = m_session->arrange(windows, active, covered);
    }
    m_connection->flush();
    return m_presentation;
}

Canvas& WaylandDisplay::screen() {
    return m_presentation == Presentation::composed ? m_screen : m_no_screen;
}

Rect WaylandDisplay::pointer_bounds() const {
    return m_session->pointer_bounds(Rect{0, 0, width(), height()});
}

void WaylandDisplay::present(std::span<const Rect> dirty) {
    m_session->present(dirty);
    if (m_locker && m_session->shown()) m_locker->shown();
    m_connection->flush();
}

void WaylandDisplay::present_window(const TopWindow& window, std::span<const Rect> dirty) {
    m_session->present_window(window, dirty);
    m_connection->flush();
}

Point WaylandDisplay::initial_cursor() {
    if (const wl::Pointer* pointer = m_seat.pointer(); pointer && pointer->seen()) return pointer->position();
    return {width() / 2, height() / 2};
}

bool WaylandDisplay::pointer_known() const {
    const wl::Pointer* pointer = m_seat.pointer();
    return pointer && pointer->seen();
}

std::string WaylandDisplay::lock_failure() {
    if (m_connection->lock_manager()) return {};
    return "the Wayland compositor offers no session lock (ext-session-lock-v1), so it cannot lock the screen";
}

bool WaylandDisplay::pump(int timeout_ms) {
    // Pictures that wait (for a size, for a free buffer) go out only before
    // the display blocks: one that polls goes on with the program, whose
    // own next picture then is the one shown.
    if (timeout_ms != 0) {
        m_session->after_events();
        if (m_locker && m_session->shown()) m_locker->shown();
    }
    pollfd channel{m_locker ? m_locker->fd() : -1, POLLIN, 0};
    std::span<pollfd> extra(&channel, channel.fd >= 0 ? 1 : 0);
    if (const Status waited = m_connection->wait(extra, timeout_ms); !waited) {
        m_end = EndOfInput{1, waited.why()};
        say(waited.why());
        return false;
    }
    if (channel.fd >= 0 && channel.revents) m_locker->receive();
    if (wl::Keyboard* keyboard = m_seat.keyboard()) keyboard->repeat(wl::monotonic_ms());
    if (m_locker && m_session->shown()) m_locker->shown();
    m_connection->flush();
    if (std::optional<EndOfInput> failed = m_session->failure()) {
        m_end = std::move(failed);
        return false;
    }
    return true;
}

bool WaylandDisplay::deliver(DisplayHost& host) {
    if (m_input.empty()) return false;
    // Input may queue more (a session made anew), so it is taken first.
    wl::InputQueue input;
    input.swap(m_input);
    for (const InputEvent& in : input) host.deliver(in);
    return true;
}

bool WaylandDisplay::wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) {
    if (m_end) return false;
    for (;;) {
        if (deliver(host)) return true;
        const uint64_t now = wl::monotonic_ms();
        if (deadline_ms && now >= *deadline_ms) return true;
        std::optional<uint64_t> due = deadline_ms;
        if (const wl::Keyboard* keyboard = m_seat.keyboard())
            if (const std::optional<uint64_t> repeat = keyboard->repeat_due())
                due = due ? std::min(*due, *repeat) : *repeat;
        const int timeout = due ? static_cast<int>(std::min<uint64_t>(*due > now ? *due - now : 0, 1 << 30)) : -1;
        if (!pump(timeout)) return false;
    }
}

void WaylandDisplay::poll(DisplayHost& host) {
    if (m_end) return;
    if (pump(0)) deliver(host);
}

}  // namespace rt
