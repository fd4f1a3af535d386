// Owning handles of Wayland client objects: a std::unique_ptr whose deleter
// is the object's destroy (or disconnect, or release) request, so that
// every proxy the desktop makes goes with its owner.
//
//   WlOwned<wl_seat, wl_seat_destroy> seat(bound);
#pragma once

#include <memory>

namespace rt::desktop {

template <auto Destroy>
struct WlDestroy {
    template <typename T>
    void operator()(T* object) const {
        Destroy(object);
    }
};

template <typename T, auto Destroy>
using WlOwned = std::unique_ptr<T, WlDestroy<Destroy>>;

}  // namespace rt::desktop
