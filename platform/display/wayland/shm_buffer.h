// A picture's pixels in memory that the compositor reads: a memfd mapped
// here and shared as a wl_shm pool, seen as a canvas (XRGB8888 is the
// canvas's own pixel format), and the wl_buffer that shows it.
//
// Once attached and committed the buffer is the compositor's until it
// sends wl_buffer.release: busy() says so, and nothing may draw into it
// until then.
#pragma once

#include "display/wayland/protocols.h"
#include "gdi/canvas.h"
#include "kernel/result.h"

#include <cstddef>
#include <memory>

namespace rt::wl {

class ShmBuffer {
public:
    // A buffer of `width` by `height`, black.
    static Result<std::unique_ptr<ShmBuffer>> create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* wl() const { return m_buffer.get(); }
    Canvas& canvas() { return m_canvas; }
    int width() const { return m_canvas.width(); }
    int height() const { return m_canvas.height(); }
    bool busy() const { return m_busy; }
    // The buffer was committed: the compositor holds it until it releases it.
    void hand_over() { m_busy = true; }
    // Frees the client's side without a request, with the surface it is
    // on (see wayland/owned.h's abandon()).
    void abandon() { wl::abandon(m_buffer); }

private:
    ShmBuffer() = default;
    static const wl_buffer_listener LISTENER;

    Buffer m_buffer;
    void* m_memory = nullptr;
    size_t m_size = 0;
    Canvas m_canvas;
    bool m_busy = false;
};

}  // namespace rt::wl
