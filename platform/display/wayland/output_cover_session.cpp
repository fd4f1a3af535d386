#include "display/wayland/output_cover_session.h"

#include "kernel/say.h"


namespace rt::wl {

Presentation OutputCoverSession::arrange(std::span<const TopWindow>, uint16_t, bool) {
    if (!m_covering) {
        m_covering = true;
        for (const auto& output : context().connection.outputs())
            if (output->ready()) output_ready(*output);
    }
    return Presentation::composed;
}

void OutputCoverSession::output_ready(Output& output) {
    if (!m_covering) return;
    for (auto& cover : m_covers)
        if (cover->output == output.global()) {
            cover->place = output.rect();
            return;
        }
    wl_surface* surface = wl_compositor_create_surface(context().connection.compositor());
    auto cover = std::unique_ptr<Cover>(
        new Cover{output.global(), output.wl(), output.rect(), Surface(surface),
                  SurfacePicture(context().connection.shm(), surface, context().connection.viewporter()),
                  output.global() == context().screen_output, nullptr});
    // The screen's pixels are the output's own: its buffers are the
    // layout's scale times the surface's size, and said to be.
    if (cover->screen) cover->picture.set_buffer_scale(context().layout.scale());
    make_role(*cover);
    m_covers.push_back(std::move(cover));
}

void OutputCoverSession::output_removed(Output& output) {
    std::erase_if(m_covers, [&](const auto& cover) { return cover->output == output.global(); });
}

void OutputCoverSession::abandon_covers() {
    for (auto& cover : m_covers) {
        if (cover->role) cover->role->abandon();
        cover->role.reset();
        cover->picture.abandon();
        wl::abandon(cover->surface);
    }
    m_covers.clear();
}

void OutputCoverSession::configured(Cover& cover, int width, int height) {
    // Shown at the runtime's next picture or before the display blocks
    // (after_events()), whichever comes first: a configure that comes while
    // the program draws its first picture does not show a half-drawn one.
    // The screen's output waits for the runtime's first picture rather
    // than showing black before it.
    const int n = cover.screen ? context().layout.scale() : 1;
    cover.picture.resize(width * n, height * n);
}

void OutputCoverSession::show(Cover& cover, std::span<const Rect> dirty) {
    const Result<bool> shown = cover.picture.show(cover.screen ? &context().screen : nullptr, dirty);
    if (!shown) {
        say("cannot show the screen: " + shown.why());
        return;
    }
    if (*shown && cover.screen && m_presented) m_screen_shown = true;
}

void OutputCoverSession::present(std::span<const Rect> dirty) {
    m_presented = true;
    for (auto& cover : m_covers)
        if (cover->screen) show(*cover, dirty);
}

void OutputCoverSession::after_events() {
    for (auto& cover : m_covers)
        if (cover->picture.due() && (!cover->screen || m_presented)) show(*cover, {});
}

OutputCoverSession::Cover* OutputCoverSession::find(wl_surface* surface) const {
    for (const auto& cover : m_covers)
        if (cover->surface.get() == surface) return cover.get();
    return nullptr;
}

std::optional<Point> OutputCoverSession::locate(wl_surface* surface, double x, double y) const {
    const Cover* cover = find(surface);
    if (!cover) return std::nullopt;
    return context().layout.to_screen(cover->place, x, y);
}

Rect OutputCoverSession::pointer_bounds(const Rect& screen) const {
    std::vector<Rect> places;
    for (const auto& cover : m_covers) places.push_back(cover->place);
    return context().layout.pointer_bounds(places, screen);
}

}  // namespace rt::wl
