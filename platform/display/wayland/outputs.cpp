/*
 * Gathers what the compositor tells of one output, over several events, into a rectangle in its
 * layout. The listeners only store values until a `done` event calls described(), which marks the
 * output ready and calls on_change once the needed parts are in. The place comes from xdg-output
 * where there is one, otherwise from wl_output's geometry and current mode.
 */
#include "display/wayland/outputs.h"

namespace rt::wl {

Output::Output(uint32_t global, wl_output* output, zxdg_output_manager_v1* xdg) : m_global(global), m_output(output) {
    wl_output_add_listener(output, &OUTPUT_LISTENER, this);
    // Without an xdg-output manager nothing more is awaited, and wl_output's `done` is enough;
    // use_xdg() clears this again when it makes an xdg-output.
    m_xdg_done = true;
    use_xdg(xdg);
}

void Output::use_xdg(zxdg_output_manager_v1* xdg) {
    if (!xdg || m_xdg || m_ready) return;
    m_xdg.reset(zxdg_output_manager_v1_get_xdg_output(xdg, m_output.get()));
    zxdg_output_v1_add_listener(m_xdg.get(), &XDG_LISTENER, this);
    m_xdg_done = false;
}

void Output::described() {
    if (!m_output_done || !m_xdg_done) return;
    // A position of (1920, 0) with a mode of 2560 x 1440 gives the rectangle 1920, 0, 4480, 1440.
    if (!m_have_logical) m_rect = Rect{m_geometry.x, m_geometry.y, m_geometry.x + m_mode.x, m_geometry.y + m_mode.y};
    m_ready = !m_rect.empty();
    // The done flags stay set, so on_change runs again at each later `done`, which is how a moved
    // or resized output is passed on.
    if (m_ready && on_change) on_change(*this);
}

const wl_output_listener Output::OUTPUT_LISTENER = {
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) { static_cast<Output*>(data)->m_geometry = {x, y}; },
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            if (flags & WL_OUTPUT_MODE_CURRENT) static_cast<Output*>(data)->m_mode = {width, height};
        },
    .done =
        [](void* data, wl_output*) {
            auto* self = static_cast<Output*>(data);
            self->m_output_done = true;
            self->described();
        },
    .scale = [](void* data, wl_output*,
                int32_t factor) { static_cast<Output*>(data)->m_scale = factor > 1 ? factor : 1; },
    .name = [](void* data, wl_output*, const char* name) { static_cast<Output*>(data)->m_name = name; },
    .description = [](void*, wl_output*, const char*) {},
};

// xdg-output's own `done` is deprecated from version 3 on: its description
// ends with wl_output's `done` there, and the place is taken as it comes.
const zxdg_output_v1_listener Output::XDG_LISTENER = {
    .logical_position =
        [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
            auto* self = static_cast<Output*>(data);
            self->m_have_logical = true;
            // Moves the rectangle and keeps its size, while logical_size keeps the corner, so the
            // two events may come in either order.
            self->m_rect = Rect{x, y, x + self->m_rect.width(), y + self->m_rect.height()};
            self->m_xdg_done = true;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
            auto* self = static_cast<Output*>(data);
            self->m_have_logical = true;
            self->m_rect.right = self->m_rect.left + width;
            self->m_rect.bottom = self->m_rect.top + height;
        },
    .done = [](void* data, zxdg_output_v1*) { static_cast<Output*>(data)->described(); },
    .name = [](void* data, zxdg_output_v1*, const char* name) {
        auto* self = static_cast<Output*>(data);
        // The name from wl_output wins in either order: its listener overwrites, this one only
        // fills an empty name.
        if (self->m_name.empty()) self->m_name = name;
    },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

}  // namespace rt::wl
