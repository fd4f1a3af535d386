// The miniature display's present, clock and wait, and its opening from
// BRIVEL_PREVIEW_FD.
#include "display/miniature/miniature_display.h"

#include "kernel/echo.h"
#include "kernel/environment.h"
#include "kernel/say.h"

#include <unistd.h>

#include <charconv>
#include <limits>

namespace rt {

// The later initialisers read m_frame, as the parameter is moved from by then; m_frame must
// therefore be initialised first.
MiniatureDisplay::MiniatureDisplay(preview::Frame frame)
    : m_frame(std::move(frame)),
      m_screen(m_frame.screen_width(), m_frame.screen_height(), 0),
      m_filter(m_frame.screen_width(), m_frame.screen_height(), m_frame.width(), m_frame.height()),
      m_end(m_frame.owner()) {}

void MiniatureDisplay::present(std::span<const Rect> dirty) {
    Canvas miniature = m_frame.pixels();
    bool begun = false;
    for (const Rect& r : dirty) {
        if (m_filter.target_of(r).empty()) continue;
        // Begun at the first rectangle that reaches the miniature and ended once after the last,
        // so a present that changes nothing there starts no write.
        if (!begun) m_frame.begin_write();
        begun = true;
        m_filter.scale(m_screen, r, miniature);
    }
    if (begun) m_frame.end_write();
}

uint64_t MiniatureDisplay::now_ms() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now() - m_start).count());
}

bool MiniatureDisplay::deliver_end(DisplayHost& host) {
    InputEvent e;
    e.kind = InputEvent::Kind::end;
    host.deliver(e);
    m_end_delivered = true;
    return true;
}

// True when the deadline has passed or the end was just delivered. A deadline already past returns
// before the end is looked for, leaving that to a later wait or poll.
bool MiniatureDisplay::wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) {
    // The program was told to end and waits on: nothing more can come.
    if (m_end_delivered) return false;
    while (true) {
        int timeout = -1;
        if (deadline_ms) {
            const uint64_t now = now_ms();
            if (now >= *deadline_ms) return true;
            // The check above keeps the unsigned difference from wrapping. A longer wait goes in
            // pieces: 3000000000 ms waits 2147483647 first, then the loop waits the remaining
            // 852516353.
            timeout = int(std::min<uint64_t>(*deadline_ms - now, uint64_t(std::numeric_limits<int>::max())));
        }
        if (m_end.wait(timeout)) return deliver_end(host);
        // Woken early by a signal that ends nothing: on until the deadline.
    }
}

void MiniatureDisplay::poll(DisplayHost& host) {
    // The watch keeps answering true once ended, so the flag is what prevents a second delivery.
    if (!m_end_delivered && m_end.wait(0)) deliver_end(host);
}

std::string MiniatureDisplay::display_name() const {
    return "preview " + std::to_string(::getpid());
}

std::unique_ptr<Display> open_miniature_display() {
    const std::string text = environment::raw(environment::PREVIEW_FD).value_or("");
    int fd = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
    // from_chars stops at the first character it cannot use: 7x parses as 7, and the end check
    // refuses it. An unset variable reads as empty and fails too.
    if (error != std::errc() || end != text.data() + text.size() || fd < 0) {
        say("BRIVEL_PREVIEW_FD must be the number of a descriptor, not '" + echo(text) + "'");
        return nullptr;
    }
    Result<preview::Frame> frame = preview::Frame::open(fd);
    if (!frame) {
        say("BRIVEL_PREVIEW_FD=" + text + ": " + frame.why());
        return nullptr;
    }
    return std::make_unique<MiniatureDisplay>(std::move(*frame));
}

}  // namespace rt
