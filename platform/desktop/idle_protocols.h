// The idle protocols the watcher's idle count speaks (ext-idle-notify-v1,
// and the older org_kde_kwin_idle, whose XML is protocols/), as
// wayland-scanner generated their client headers at build time, and the
// destroy requests of their objects for the Wayland layer's owning handles
// (wayland/owned.h; the core objects' are wayland/core.h's).
#pragma once

#include "wayland/core.h"
#include "wayland/owned.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

namespace rt::wl {

template <>
struct DestroyRequest<ext_idle_notifier_v1> {
    static void send(ext_idle_notifier_v1* p) { ext_idle_notifier_v1_destroy(p); }
};
template <>
struct DestroyRequest<ext_idle_notification_v1> {
    static void send(ext_idle_notification_v1* p) { ext_idle_notification_v1_destroy(p); }
};
template <>
struct DestroyRequest<org_kde_kwin_idle> {
    static void send(org_kde_kwin_idle* p) { org_kde_kwin_idle_destroy(p); }
};
template <>
struct DestroyRequest<org_kde_kwin_idle_timeout> {
    static void send(org_kde_kwin_idle_timeout* p) { org_kde_kwin_idle_timeout_release(p); }
};

}  // namespace rt::wl
