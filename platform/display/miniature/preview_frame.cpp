// The shared frame: making it sealed, checking one handed over, and the
// sequence lock around its pixels.
#include "display/miniature/preview_frame.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace rt::preview {

namespace {

constexpr int SIZE_SEALS = F_SEAL_SHRINK | F_SEAL_GROW;

bool side_fits(uint32_t side) {
    return side >= 1 && side <= uint32_t(MAX_SIDE);
}

}  // namespace

size_t frame_bytes(int width, int height) {
    return sizeof(Header) + size_t(width) * 4 * size_t(height);
}

Result<Frame> Frame::create(int screen_width, int screen_height, int width, int height) {
    for (int side : {screen_width, screen_height, width, height})
        if (!side_fits(uint32_t(side))) return fail("a preview frame's sides run from 1 to " + std::to_string(MAX_SIDE));
    const int fd = ::memfd_create("brivel-preview", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return fail(std::string("cannot make a preview frame: ") + std::strerror(errno));
    const size_t size = frame_bytes(width, height);
    if (::ftruncate(fd, off_t(size)) != 0 || ::fcntl(fd, F_ADD_SEALS, SIZE_SEALS | F_SEAL_SEAL) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(std::string("cannot make a preview frame: ") + std::strerror(e));
    }
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        const int e = errno;
        ::close(fd);
        return fail(std::string("cannot map a preview frame: ") + std::strerror(e));
    }
    Frame frame(fd, map, size);
    Header& h = frame.shared();  // the memory comes zeroed: black, no frame yet
    h.magic = MAGIC;
    h.version = VERSION;
    h.screen_width = uint32_t(screen_width);
    h.screen_height = uint32_t(screen_height);
    h.width = uint32_t(width);
    h.height = uint32_t(height);
    h.stride = uint32_t(width) * 4;
    h.owner = int32_t(::getpid());
    frame.m_sizes = h;
    return frame;
}

Result<Frame> Frame::open(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(std::string("cannot use the descriptor: ") + std::strerror(errno));
    const int seals = ::fcntl(fd, F_GET_SEALS);
    if (seals < 0 || (seals & SIZE_SEALS) != SIZE_SEALS) return fail("not a preview frame: its size is not sealed");
    if (st.st_size < off_t(sizeof(Header)))
        return fail("not a preview frame: " + std::to_string(st.st_size) + " bytes, less than its header");
    const size_t size = size_t(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) return fail(std::string("cannot map the preview frame: ") + std::strerror(errno));
    Frame frame(fd, map, size);
    // One copy of the header is checked and kept: the sizes are never read
    // again from the shared memory, whatever the other side writes there.
    Header h;
    std::memcpy(&h, map, sizeof h);
    frame.m_fd = -1;  // a failed check leaves the descriptor to the caller
    if (h.magic != MAGIC || h.version != VERSION) return fail("not a preview frame: its header is wrong");
    if (!side_fits(h.screen_width) || !side_fits(h.screen_height) || !side_fits(h.width) || !side_fits(h.height) ||
        h.stride % 4 != 0 || h.stride / 4 < h.width)
        return fail("not a preview frame: its sizes are wrong");
    if (size < sizeof(Header) + size_t(h.stride) * h.height)
        return fail("not a preview frame: " + std::to_string(size) + " bytes, too few for its " +
                    std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels");
    frame.m_fd = fd;
    frame.m_sizes = h;
    return frame;
}

Frame::Frame(Frame&& other) noexcept {
    *this = std::move(other);
}

Frame& Frame::operator=(Frame&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_map = std::exchange(other.m_map, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_sizes = other.m_sizes;
    }
    return *this;
}

Frame::~Frame() {
    release();
}

void Frame::release() {
    if (m_map) ::munmap(m_map, m_size);
    if (m_fd >= 0) ::close(m_fd);
    m_map = nullptr;
    m_fd = -1;
}

Canvas Frame::pixels() {
    auto* first = reinterpret_cast<Pixel*>(static_cast<char*>(m_map) + sizeof(Header));
    return Canvas::view(first, width(), height(), int(m_sizes.stride / 4));
}

void Frame::begin_write() {
    std::atomic_ref<uint32_t> seq(*sequence_word());
    seq.store(seq.load(std::memory_order_relaxed) | 1u, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
}

void Frame::end_write() {
    std::atomic_ref<uint32_t> seq(*sequence_word());
    // Past the odd value, to the next even one; never back to 0.
    uint32_t next = (seq.load(std::memory_order_relaxed) | 1u) + 1u;
    if (next == 0) next = 2;
    seq.store(next, std::memory_order_release);
}

uint32_t Frame::sequence() const {
    return std::atomic_ref<uint32_t>(*sequence_word()).load(std::memory_order_acquire);
}

std::optional<uint32_t> Frame::read(Canvas& out) const {
    if (out.width() != width() || out.height() != height()) out = Canvas(width(), height());
    std::atomic_ref<uint32_t> seq(*sequence_word());
    const auto* first = reinterpret_cast<const Pixel*>(static_cast<const char*>(m_map) + sizeof(Header));
    const size_t stride = m_sizes.stride / 4;
    // A writer that keeps writing is given a few tries, then the caller
    // tries again at its next tick.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t before = seq.load(std::memory_order_acquire);
        if (before == 0) return std::nullopt;
        if (before & 1u) continue;
        for (int y = 0; y < height(); ++y)
            std::memcpy(out.row(y), first + size_t(y) * stride, size_t(width()) * sizeof(Pixel));
        std::atomic_thread_fence(std::memory_order_acquire);
        if (seq.load(std::memory_order_relaxed) == before) return before;
    }
    return std::nullopt;
}

}  // namespace rt::preview
