// The protocols the Wayland display speaks beyond the core one, as
// wayland-scanner generated their client headers at build time
// (cmake/wayland.cmake), and owning handles for their objects and the
// core ones the display's parts share (proxy.h).
#pragma once

#include "display/wayland/proxy.h"

#include "ext-session-lock-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

namespace rt::wl {

template <>
struct DestroyRequest<wl_registry> {
    static void send(wl_registry* p) { wl_registry_destroy(p); }
};
template <>
struct DestroyRequest<wl_compositor> {
    static void send(wl_compositor* p) { wl_compositor_destroy(p); }
};
template <>
struct DestroyRequest<wl_shm> {
    static void send(wl_shm* p) { wl_shm_destroy(p); }
};
template <>
struct DestroyRequest<wl_seat> {
    static void send(wl_seat* p) { wl_seat_destroy(p); }
};
template <>
struct DestroyRequest<wl_surface> {
    static void send(wl_surface* p) { wl_surface_destroy(p); }
};
template <>
struct DestroyRequest<wl_buffer> {
    static void send(wl_buffer* p) { wl_buffer_destroy(p); }
};
template <>
struct DestroyRequest<wl_keyboard> {
    static void send(wl_keyboard* p) { wl_keyboard_release(p); }
};
template <>
struct DestroyRequest<wl_pointer> {
    static void send(wl_pointer* p) { wl_pointer_release(p); }
};
template <>
struct DestroyRequest<wl_output> {
    static void send(wl_output* p) { wl_output_release(p); }
};
template <>
struct DestroyRequest<wl_callback> {
    static void send(wl_callback* p) { wl_callback_destroy(p); }
};
template <>
struct DestroyRequest<xdg_wm_base> {
    static void send(xdg_wm_base* p) { xdg_wm_base_destroy(p); }
};
template <>
struct DestroyRequest<xdg_surface> {
    static void send(xdg_surface* p) { xdg_surface_destroy(p); }
};
template <>
struct DestroyRequest<xdg_toplevel> {
    static void send(xdg_toplevel* p) { xdg_toplevel_destroy(p); }
};
template <>
struct DestroyRequest<zxdg_output_manager_v1> {
    static void send(zxdg_output_manager_v1* p) { zxdg_output_manager_v1_destroy(p); }
};
template <>
struct DestroyRequest<zxdg_output_v1> {
    static void send(zxdg_output_v1* p) { zxdg_output_v1_destroy(p); }
};
template <>
struct DestroyRequest<ext_session_lock_manager_v1> {
    static void send(ext_session_lock_manager_v1* p) { ext_session_lock_manager_v1_destroy(p); }
};
template <>
struct DestroyRequest<ext_session_lock_surface_v1> {
    static void send(ext_session_lock_surface_v1* p) { ext_session_lock_surface_v1_destroy(p); }
};

template <>
struct DestroyRequest<wp_viewporter> {
    static void send(wp_viewporter* p) { wp_viewporter_destroy(p); }
};
template <>
struct DestroyRequest<wp_viewport> {
    static void send(wp_viewport* p) { wp_viewport_destroy(p); }
};

using Registry = Owned<wl_registry>;
using Compositor = Owned<wl_compositor>;
using Shm = Owned<wl_shm>;
using SeatHandle = Owned<wl_seat>;
using Surface = Owned<wl_surface>;
using Buffer = Owned<wl_buffer>;
using KeyboardHandle = Owned<wl_keyboard>;
using PointerHandle = Owned<wl_pointer>;
using OutputHandle = Owned<wl_output>;
using Callback = Owned<wl_callback>;
using WmBase = Owned<xdg_wm_base>;
using XdgSurface = Owned<xdg_surface>;
using XdgToplevel = Owned<xdg_toplevel>;
using XdgOutputManager = Owned<zxdg_output_manager_v1>;
using XdgOutput = Owned<zxdg_output_v1>;
using LockManager = Owned<ext_session_lock_manager_v1>;
using LockSurface = Owned<ext_session_lock_surface_v1>;
using Viewporter = Owned<wp_viewporter>;
using Viewport = Owned<wp_viewport>;

}  // namespace rt::wl
