// The miniature display: a saver that another program shows reduced (the
// settings dialog's monitor) runs on a screen of the real size in memory,
// and the display writes that screen, scaled down with a box filter, into
// the shared frame that the shower handed over (preview_frame.h).
//
// The runtime always composes onto the screen canvas. After each present
// the display scales the changed rectangles onto the miniature, inside the
// frame's sequence lock, so that the shower never shows half a frame. The
// clock is the real monotonic one. There is no input: wait() sleeps in
// poll until the next timer or the preview's end (end_watch.h), which it
// hands the program as InputEvent::end; once that was handed over, no more
// input can come. The pointer stays in the middle, hidden or not, and
// nothing is grabbed.
//
// A preview is no saver of a display: display_name() is the preview's own,
// "preview <process id>", shared with no other program.
#pragma once

#include "display/display.h"
#include "display/miniature/box_filter.h"
#include "display/miniature/end_watch.h"
#include "display/miniature/preview_frame.h"

#include <chrono>
#include <memory>

namespace rt {

class MiniatureDisplay final : public Display {
public:
    explicit MiniatureDisplay(preview::Frame frame);

    int width() const override { return m_screen.width(); }
    int height() const override { return m_screen.height(); }
    Canvas& screen() override { return m_screen; }
    void present(std::span<const Rect> dirty) override;

    uint64_t now_ms() override;
    bool wait(DisplayHost& host, std::optional<uint64_t> deadline_ms) override;
    EndOfInput end_of_input() const override { return {0, "the preview was ended"}; }
    void poll(DisplayHost& host) override;

    Point initial_cursor() override { return {width() / 2, height() / 2}; }
    void set_cursor_visible(bool) override {}
    void warp_cursor(int, int) override {}
    void set_input_grab(bool) override {}

    std::string display_name() const override;

    const preview::Frame& frame() const { return m_frame; }

private:
    // Hands the host the end once it is due; true when it did.
    bool deliver_end(DisplayHost& host);

    preview::Frame m_frame;
    Canvas m_screen;
    preview::BoxFilter m_filter;
    preview::EndWatch m_end;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    bool m_end_delivered = false;
};

// The miniature display of the frame BRIVEL_PREVIEW_FD names (a descriptor
// number). Null, after one line on stderr, when the variable or the frame
// is wrong.
std::unique_ptr<Display> open_miniature_display();

}  // namespace rt
