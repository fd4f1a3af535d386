// What both sessions that cover the screen share: a surface on every
// output, the first output's showing the composed screen pixel for pixel,
// every other one black, and the pointer over any of them in screen
// coordinates by the outputs' layout (output_layout.h). Where the layout
// has N of the screen's pixels to a unit (a saver's screen at the output's
// own pixels), the screen's buffers are N times the surface's size and of
// buffer scale N, so that each pixel of the screen is one of the output's.
//
// The role that puts each surface over its output (a session lock's
// surface, a full-screen toplevel) is the subclass's: it makes it for each
// output that is ready (at arrange(), and at once for an output that comes
// later) and tells the size the compositor gave it with configured(). An
// output that goes takes its surface with it and changes nothing else.
#pragma once

#include "display/wayland/session.h"
#include "display/wayland/surface_picture.h"

#include <memory>
#include <vector>

namespace rt::wl {

class OutputCoverSession : public Session {
public:
    bool shows(bool covered) const override { return covered; }
    Presentation arrange(std::span<const TopWindow> windows, uint16_t active, bool covered) override;
    void present(std::span<const Rect> dirty) override;
    void output_ready(Output& output) override;
    void output_removed(Output& output) override;
    std::optional<Point> locate(wl_surface* surface, double x, double y) const override;
    Rect pointer_bounds(const Rect& screen) const override;
    void after_events() override;
    std::optional<EndOfInput> failure() const override { return m_failure; }

protected:
    // The objects that give a cover's surface its role, the subclass's.
    struct CoverRole {
        virtual ~CoverRole() = default;
        // Forgets them without a request (see wayland/owned.h's abandon()).
        virtual void abandon() {}
    };
    struct Cover {
        uint32_t output;  // the output's global
        wl_output* output_proxy;
        Rect place;  // the output's, in the compositor's layout
        Surface surface;
        SurfacePicture picture;
        bool screen;  // shows the composed screen
        std::unique_ptr<CoverRole> role;  // last: goes first
    };

    explicit OutputCoverSession(const SessionContext& context) : Session(context) {}
    // Gives the cover's surface its role over its output.
    virtual void make_role(Cover& cover) = 0;
    // The compositor gave the cover's surface its size: it is shown.
    void configured(Cover& cover, int width, int height);
    // A picture the runtime presented reached the screen's output.
    bool screen_shown() const { return m_screen_shown; }
    void fail(EndOfInput why) {
        if (!m_failure) m_failure = std::move(why);
    }
    std::vector<std::unique_ptr<Cover>>& covers() { return m_covers; }
    // Forgets every cover without a request: the compositor keeps them as
    // they are until the connection ends.
    void abandon_covers();
    // The session began covering (its first arrangement).
    bool covering() const { return m_covering; }

private:
    void show(Cover& cover, std::span<const Rect> dirty);
    Cover* find(wl_surface* surface) const;

    std::vector<std::unique_ptr<Cover>> m_covers;
    bool m_covering = false;
    bool m_presented = false;     // the runtime presented a picture
    bool m_screen_shown = false;  // and it reached the screen's surface
    std::optional<EndOfInput> m_failure;
};

}  // namespace rt::wl
