// The shared frame of a preview: how a program that shows a saver in a small
// picture (the settings dialog's monitor) and the saver that runs for it
// share the miniature, in memory that both map.
//
// The shower makes the frame (create()): a sealed memfd, so that neither side
// can shrink it under the other's mapping, holding a header and then the
// miniature's pixels (0x00RRGGBB, `stride` bytes a row). The header says the
// size of the screen the saver is to run on (the shower's screen, so that
// the saver draws what it would draw there) and the miniature's size. It
// hands the descriptor on to the saver, named by BRIVEL_PREVIEW_FD; the
// saver's runtime opens it (open()), which checks everything the header
// says against the memory there is before trusting it.
//
// The frame counter is a sequence lock: the writer makes it odd, writes the
// pixels, and makes it even again, so that a reader that saw the same even
// number before and after its copy knows that it copied one whole frame.
// Zero: nothing written yet. The header also names the shower's process,
// whose end ends the saver.
#pragma once

#include "gdi/canvas.h"
#include "kernel/result.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace rt::preview {

inline constexpr uint32_t MAGIC = 0x56505242;  // "BRPV" in memory
inline constexpr uint32_t VERSION = 1;
inline constexpr int MAX_SIDE = 8192;  // the screen's, as BRIVEL_SCREEN's

struct Header {
    uint32_t magic;
    uint32_t version;
    uint32_t screen_width;  // the screen the saver runs on
    uint32_t screen_height;
    uint32_t width;  // the miniature
    uint32_t height;
    uint32_t stride;  // bytes a row of the miniature, at least width * 4
    int32_t owner;    // the shower's process id
    uint32_t sequence;  // odd while a frame is being written; 0: none yet
    uint32_t reserved[7];
};
static_assert(sizeof(Header) == 64);

// One mapping of a frame, closed and unmapped when it goes.
class Frame {
public:
    // A new frame of a width x height miniature of a screen of the given
    // size, owned by this process; its descriptor closes on exec (the
    // launcher hands it on by number).
    static Result<Frame> create(int screen_width, int screen_height, int width, int height);
    // The frame of descriptor `fd`, which it takes over when the frame is
    // good (and leaves open otherwise); the error says what is wrong with it
    // in words fit for one line.
    static Result<Frame> open(int fd);

    Frame(Frame&& other) noexcept;
    Frame& operator=(Frame&& other) noexcept;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    ~Frame();

    int fd() const { return m_fd; }
    // As the header said when the frame was made or checked: what the other
    // side writes there later changes none of it.
    int screen_width() const { return int(m_sizes.screen_width); }
    int screen_height() const { return int(m_sizes.screen_height); }
    int width() const { return int(m_sizes.width); }
    int height() const { return int(m_sizes.height); }
    pid_t owner() const { return pid_t(m_sizes.owner); }

    // The writer's side: the miniature's pixels to write into, between
    // begin_write() and end_write(), which publishes them.
    Canvas pixels();
    void begin_write();
    void end_write();

    // The reader's side: the counter of the last whole frame (0 for none).
    uint32_t sequence() const;
    // Copies one whole frame into `out` (made the miniature's size); its
    // counter, or nothing when no whole frame could be read (none yet, or
    // the writer kept writing).
    std::optional<uint32_t> read(Canvas& out) const;

private:
    Frame(int fd, void* map, size_t size) : m_fd(fd), m_map(map), m_size(size) {}
    Header& shared() const { return *static_cast<Header*>(m_map); }
    uint32_t* sequence_word() const { return &shared().sequence; }
    void release();

    int m_fd = -1;
    void* m_map = nullptr;
    size_t m_size = 0;
    Header m_sizes{};  // the checked copy
};

// The bytes a frame of a width x height miniature takes, header included.
size_t frame_bytes(int width, int height);

}  // namespace rt::preview
