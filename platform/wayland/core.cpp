// The core objects' destroy requests (see core.h).
#include "wayland/core.h"

namespace rt::wl {

// Disconnecting closes the socket without sending what is still buffered, so the flush comes
// first; otherwise destroy requests queued just before would be lost.
void DestroyRequest<wl_display>::send(wl_display* p) {
    wl_display_flush(p);
    wl_display_disconnect(p);
}
void DestroyRequest<wl_registry>::send(wl_registry* p) { wl_registry_destroy(p); }
void DestroyRequest<wl_compositor>::send(wl_compositor* p) { wl_compositor_destroy(p); }
void DestroyRequest<wl_shm>::send(wl_shm* p) { wl_shm_destroy(p); }
void DestroyRequest<wl_seat>::send(wl_seat* p) { wl_seat_destroy(p); }
void DestroyRequest<wl_surface>::send(wl_surface* p) { wl_surface_destroy(p); }
void DestroyRequest<wl_buffer>::send(wl_buffer* p) { wl_buffer_destroy(p); }
// The release requests tell the compositor to drop its side as well, where wl_keyboard_destroy
// would free only the client's proxy.
void DestroyRequest<wl_keyboard>::send(wl_keyboard* p) { wl_keyboard_release(p); }
void DestroyRequest<wl_pointer>::send(wl_pointer* p) { wl_pointer_release(p); }
void DestroyRequest<wl_output>::send(wl_output* p) { wl_output_release(p); }
void DestroyRequest<wl_callback>::send(wl_callback* p) { wl_callback_destroy(p); }

}  // namespace rt::wl
