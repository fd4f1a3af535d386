// A saver run as a preview (BRIVEL_PREVIEW_FD): on a frame that is not a
// good one it refuses to start in one line, as on a wrong BRIVEL_SCREEN; on
// a good one it draws its whole screen, reduced, into the frame, and ends
// without a word when the frame's owner ends.
#include "support/exit_codes.h"
#include "support/miniature.h"
#include "support/scenario.h"
#include "support/stand_in_owner.h"

#include "display/miniature/preview_frame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

using scenario::Image;
using scenario::Scenario;
using namespace std::chrono_literals;

namespace {

// A sealed memfd of `bytes` that starts with `magic`.
int memory_file(size_t bytes, uint32_t magic) {
    const int fd = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    EXPECT_EQ(ftruncate(fd, off_t(bytes)), 0);
    if (bytes >= sizeof magic) {
        EXPECT_EQ(pwrite(fd, &magic, sizeof magic, 0), ssize_t(sizeof magic));
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW);
    return fd;
}

}  // namespace

TEST(Preview, ABadFrameIsRefusedInOneLineAsABadScreenIs) {
    const int bad_screen = Scenario().run({"/s"}, "", "big").exit_code;
    EXPECT_EQ(bad_screen, CANNOT_START);
    const int short_file = memory_file(20, rt::preview::MAGIC);
    const int wrong_magic = memory_file(4096, 0x12345678);
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    const struct {
        const char* name;
        std::string value;
        int fd;  // handed to the saver, or -1
        std::string line;
    } cases[] = {
        {"not_a_number", "three", -1, "BRIVEL_PREVIEW_FD must be the number of a descriptor, not 'three'"},
        {"negative", "-4", -1, "BRIVEL_PREVIEW_FD must be the number of a descriptor, not '-4'"},
        {"not_open", "250", -1, "BRIVEL_PREVIEW_FD=250: cannot use the descriptor: Bad file descriptor"},
        {"a_pipe", std::to_string(pipe_fds[0]), pipe_fds[0],
         "BRIVEL_PREVIEW_FD=" + std::to_string(pipe_fds[0]) + ": not a preview frame: its size is not sealed"},
        {"short", std::to_string(short_file), short_file,
         "BRIVEL_PREVIEW_FD=" + std::to_string(short_file) + ": not a preview frame: 20 bytes, less than its header"},
        {"wrong_magic", std::to_string(wrong_magic), wrong_magic,
         "BRIVEL_PREVIEW_FD=" + std::to_string(wrong_magic) + ": not a preview frame: its header is wrong"},
    };
    for (const auto& c : cases) {
        Scenario s;
        if (c.fd >= 0) s.pass_fd(c.fd);
        auto r = s.run({"/s"}, "dump d.json\n", "640x480", {{"BRIVEL_PREVIEW_FD", c.value}}, 10);
        EXPECT_EQ(r.exit_code, bad_screen) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "brivel: " + c.line + "\n") << c.name;
        EXPECT_FALSE(std::filesystem::exists(s.dir() / "d.json")) << c.name << ": the headless display ran";
    }
    for (int fd : {short_file, wrong_magic, pipe_fds[0], pipe_fds[1]}) close(fd);
}

// The title the bouncer shows for its first three seconds, on a screen of
// the frame's size, reduced: the same picture as the headless display's
// snapshot of that screen, reduced by the same filter.
TEST(Preview, TheFrameShowsTheWholeScreenReducedAndEndsWithItsOwner) {
    const int width = 97, height = 61;  // odd, as the dialog's monitor may be
    Scenario headless;
    ASSERT_EQ(headless.run({"/s"}, "wait 100\nsnapshot title.png\n", "800x600").exit_code, STILL_RUNNING);
    const Image expected = scenario::reduced(headless.snapshot("title.png"), width, height);
    ASSERT_EQ(expected.width, width);

    rt::Result<rt::preview::Frame> frame = rt::preview::Frame::create(800, 600, width, height);
    ASSERT_TRUE(frame) << frame.why();
    test_support::StandInOwner owner;
    test_support::set_frame_owner(frame->fd(), owner.pid());

    Scenario s;
    s.pass_fd(frame->fd());
    scenario::Result result;
    std::thread saver([&] {
        result = s.run({"/s"}, "", "640x480", {{"BRIVEL_PREVIEW_FD", std::to_string(frame->fd())}}, 20);
    });
    // Within the title's three seconds.
    rt::Canvas shown;
    Image got{width, height, {}};
    const auto until = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < until) {
        if (frame->read(shown)) {
            got.pixels.clear();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) got.pixels.push_back(shown.at(x, y));
            if (got.pixels == expected.pixels) break;
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(scenario::differing_pixels(got, expected), 0);
    const int lit = int(std::count_if(got.pixels.begin(), got.pixels.end(), [](uint32_t p) { return p != 0; }));
    EXPECT_GT(lit, width * height / 10) << "the title is there, not a corner of it";

    owner.end();
    saver.join();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
}
