// The destroy requests of the core protocol's objects (wayland-client.h),
// for Owned<T> (owned.h), and names for their handles. The connection
// counts among them: an Owned<wl_display> disconnects when it goes, after
// sending what is still queued.
//
// The requests are sent from core.cpp, this layer's one object file, which
// the display's Wayland layer and the desktop's idle count both link.
#pragma once

#include "wayland/owned.h"

#include <wayland-client.h>

namespace rt::wl {

template <>
struct DestroyRequest<wl_display> {
    static void send(wl_display* p);
};
template <>
struct DestroyRequest<wl_registry> {
    static void send(wl_registry* p);
};
template <>
struct DestroyRequest<wl_compositor> {
    static void send(wl_compositor* p);
};
template <>
struct DestroyRequest<wl_shm> {
    static void send(wl_shm* p);
};
template <>
struct DestroyRequest<wl_seat> {
    static void send(wl_seat* p);
};
template <>
struct DestroyRequest<wl_surface> {
    static void send(wl_surface* p);
};
template <>
struct DestroyRequest<wl_buffer> {
    static void send(wl_buffer* p);
};
template <>
struct DestroyRequest<wl_keyboard> {
    static void send(wl_keyboard* p);
};
template <>
struct DestroyRequest<wl_pointer> {
    static void send(wl_pointer* p);
};
template <>
struct DestroyRequest<wl_output> {
    static void send(wl_output* p);
};
template <>
struct DestroyRequest<wl_callback> {
    static void send(wl_callback* p);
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

}  // namespace rt::wl
