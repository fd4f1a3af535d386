// Owning handles for a Wayland client's objects: a proxy held by an
// Owned<T> is destroyed with the request its interface names for that
// (wl_surface_destroy, wl_keyboard_release, ...) when the handle goes, so
// that no object of the protocol outlives its owner by mistake. Each
// interface names its request with a DestroyRequest<T>: the core ones are
// core.h's; each user of another protocol gives its objects' requests
// beside the protocol's header, in this namespace.
//
// abandon() forgets an object without a request: the compositor keeps it
// until the connection ends. A session lock that must stay in place when
// the program ends without unlocking is let go of that way. (The
// connection itself, wl_display, is no proxy to abandon.)
#pragma once

#include <wayland-client.h>

#include <memory>
#include <type_traits>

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
    static_assert(!std::is_same_v<T, wl_display>, "a connection is disconnected, not abandoned");
    if (T* p = owned.release()) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(p));
}

}  // namespace rt::wl
