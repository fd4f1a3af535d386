/*
 * Makes a memfd-backed wl_buffer whose pixels the program draws through a canvas, and tracks when
 * the compositor lets go of it. A failure at any step returns the reason, and the half-built
 * object cleans up after itself.
 */
#include "display/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt::wl {

Result<std::unique_ptr<ShmBuffer>> ShmBuffer::create(wl_shm* shm, int width, int height) {
    std::unique_ptr<ShmBuffer> b(new ShmBuffer);
    // Four bytes per pixel: 1920 by 1080 gives a stride of 7680 and a size of 8294400 bytes.
    const int stride = width * 4;
    b->m_size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int fd = memfd_create("brivel-screen", MFD_CLOEXEC);
    if (fd < 0) return fail(std::string("cannot make shared memory: ") + std::strerror(errno));
    if (ftruncate(fd, static_cast<off_t>(b->m_size)) < 0) {
        const int error = errno;
        close(fd);
        return fail(std::string("cannot make shared memory: ") + std::strerror(error));
    }
    // The file comes zeroed from the system: the picture starts black.
    b->m_memory = mmap(nullptr, b->m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (b->m_memory == MAP_FAILED) {
        const int error = errno;
        // MAP_FAILED is not null, so without this the destructor would try to unmap it.
        b->m_memory = nullptr;
        close(fd);
        return fail(std::string("cannot map shared memory: ") + std::strerror(error));
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b->m_size));
    b->m_buffer.reset(wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888));
    // The buffer keeps the pool's memory alive, so pool and descriptor can both go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(b->m_buffer.get(), &LISTENER, b.get());
    b->m_canvas = Canvas::view(static_cast<Pixel*>(b->m_memory), width, height, width);
    return b;
}

ShmBuffer::~ShmBuffer() {
    m_buffer.reset();
    if (m_memory) munmap(m_memory, m_size);
}

const wl_buffer_listener ShmBuffer::LISTENER = {
    .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->m_busy = false; },
};

}  // namespace rt::wl
