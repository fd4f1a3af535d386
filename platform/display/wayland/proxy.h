// Owning handles for the client's Wayland objects: a proxy held by an
// Owned<T> is destroyed with the request its interface names for that
// (wl_surface_destroy, wl_keyboard_release, ...) when the handle goes, so
// that no object of the protocol outlives its owner by mistake. Each
// interface names its request with a DestroyRequest (protocols.h).
//
// abandon() forgets an object without a request: the compositor keeps it
// until the connection ends. A session lock that must stay in place when
// the program ends without unlocking is let go of that way.
#pragma once

#include <wayland-client.h>

#include <memory>

namespace rt::wl {

template <class T>
struct DestroyRequest;

struct ProxyDeleter {
    template <class T>
    void operator()(T* p) const {
        if (p) DestroyRequest<T>::send(p);
    }
};

template <class T>
using Owned = std::unique_ptr<T, ProxyDeleter>;

// Frees the client's side of `owned` without telling the compositor.
template <class T>
void abandon(Owned<T>& owned) {
    if (T* p = owned.release()) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(p));
}

}  // namespace rt::wl
