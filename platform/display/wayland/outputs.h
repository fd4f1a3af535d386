// The compositor's outputs as the registry announces them, each with its
// name and its place in the compositor's layout, and the news of outputs
// that come and go.
//
// An output counts as ready once the compositor has described it whole
// (wl_output.done, and xdg-output's description where the compositor has
// the manager); the list keeps the outputs in the order they were
// announced, the first one being the runtime's screen. A removed output is
// said to the listener before it goes.
#pragma once

#include "display/wayland/protocols.h"
#include "gdi/canvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt::wl {

class Output {
public:
    Output(uint32_t global, wl_output* output, zxdg_output_manager_v1* xdg);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Takes the output's place from xdg-output, when the manager was
    // announced after the output.
    void use_xdg(zxdg_output_manager_v1* xdg);

    uint32_t global() const { return m_global; }
    wl_output* wl() const { return m_output.get(); }
    // The compositor's name for it ("HEADLESS-1"), where it says one.
    const std::string& name() const { return m_name; }
    // Its place and size in the compositor's layout.
    Rect rect() const { return m_rect; }
    // How many of its pixels a unit of the layout takes on a side
    // (wl_output.scale; 1 where it says none).
    int scale() const { return m_scale; }
    bool ready() const { return m_ready; }

    // Called once when the output becomes ready, and again whenever its
    // description changes afterwards.
    std::function<void(Output&)> on_change;

private:
    static const wl_output_listener OUTPUT_LISTENER;
    static const zxdg_output_v1_listener XDG_LISTENER;
    void described();

    uint32_t m_global;
    OutputHandle m_output;
    XdgOutput m_xdg;
    std::string m_name;
    Rect m_rect;
    Point m_mode;              // the current mode's size in pixels
    Point m_geometry;          // wl_output's position
    int m_scale = 1;
    bool m_have_logical = false;  // xdg-output gave the place and size
    bool m_output_done = false;
    bool m_xdg_done = false;
    bool m_ready = false;
};

}  // namespace rt::wl
