// The protocols the Wayland display speaks beyond the core one, as
// wayland-scanner generated their client headers at build time
// (cmake/wayland.cmake), and the destroy requests of their objects for the
// Wayland layer's owning handles (wayland/owned.h; the core objects' are
// wayland/core.h's).
#pragma once

#include "wayland/core.h"
#include "wayland/owned.h"

#include "ext-session-lock-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

namespace rt::wl {

// Destroying the xdg_wm_base while xdg_surfaces made from it are alive is a protocol error, so its
// handle has to outlast theirs.
template <>
struct DestroyRequest<xdg_wm_base> {
    static void send(xdg_wm_base* p) { xdg_wm_base_destroy(p); }
};
// An xdg_surface has to outlive its role object: the xdg_toplevel or xdg_popup goes first, or the
// compositor raises a protocol error. An owner of both handles must release them in that order.
template <>
struct DestroyRequest<xdg_surface> {
    static void send(xdg_surface* p) { xdg_surface_destroy(p); }
};
template <>
struct DestroyRequest<xdg_toplevel> {
    static void send(xdg_toplevel* p) { xdg_toplevel_destroy(p); }
};
template <>
struct DestroyRequest<xdg_popup> {
    static void send(xdg_popup* p) { xdg_popup_destroy(p); }
};
// A positioner matters only while a popup is being made from it, so it can be short-lived, like
// the local one in Popup's constructor.
template <>
struct DestroyRequest<xdg_positioner> {
    static void send(xdg_positioner* p) { xdg_positioner_destroy(p); }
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
// This gives up one output's lock surface and does not unlock the session. The lock object,
// ext_session_lock_v1, has two ending requests, one for before it is locked and one that unlocks,
// so a single fixed request would not fit it.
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

using WmBase = Owned<xdg_wm_base>;
using XdgSurface = Owned<xdg_surface>;
using XdgToplevel = Owned<xdg_toplevel>;
using XdgPopup = Owned<xdg_popup>;
using XdgPositioner = Owned<xdg_positioner>;
using XdgOutputManager = Owned<zxdg_output_manager_v1>;
using XdgOutput = Owned<zxdg_output_v1>;
using LockManager = Owned<ext_session_lock_manager_v1>;
using LockSurface = Owned<ext_session_lock_surface_v1>;
using Viewporter = Owned<wp_viewporter>;
using Viewport = Owned<wp_viewport>;

}  // namespace rt::wl
