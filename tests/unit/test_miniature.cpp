// The miniature display of a preview: the box filter that reduces the
// screen, the shared frame (its checks and its sequence lock), and the
// display itself in process (what present() writes, how the preview ends).
#include "display/miniature/box_filter.h"
#include "display/miniature/miniature_display.h"
#include "display/miniature/preview_frame.h"
#include "support/stand_in_owner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using rt::Canvas;
using rt::Pixel;
using rt::Rect;
using rt::preview::BoxFilter;
using rt::preview::Frame;

namespace {

Canvas canvas_of(int w, int h, const std::vector<Pixel>& pixels) {
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c.set(x, y, pixels[size_t(y * w + x)]);
    return c;
}

std::vector<Pixel> pixels_of(const Canvas& c) {
    std::vector<Pixel> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) out.push_back(c.at(x, y));
    return out;
}

// The filter's definition in floating point: each target pixel the mean of
// the source area it covers, pixel fractions counted by their part.
std::vector<Pixel> reference_scale(const Canvas& src, int tw, int th) {
    std::vector<Pixel> out;
    const double sx = double(src.width()) / tw, sy = double(src.height()) / th;
    for (int j = 0; j < th; ++j)
        for (int i = 0; i < tw; ++i) {
            double sum[3] = {0, 0, 0};
            for (int y = 0; y < src.height(); ++y) {
                const double wy = std::max(0.0, std::min(y + 1.0, (j + 1) * sy) - std::max(double(y), j * sy));
                if (wy <= 0) continue;
                for (int x = 0; x < src.width(); ++x) {
                    const double wx = std::max(0.0, std::min(x + 1.0, (i + 1) * sx) - std::max(double(x), i * sx));
                    if (wx <= 0) continue;
                    for (int c = 0; c < 3; ++c) sum[c] += ((src.at(x, y) >> (16 - 8 * c)) & 0xFF) * wx * wy;
                }
            }
            Pixel p = 0;
            for (int c = 0; c < 3; ++c) p |= Pixel(std::lround(sum[c] / (sx * sy))) << (16 - 8 * c);
            out.push_back(p);
        }
    return out;
}

}  // namespace

// ---- The box filter ----

TEST(MiniatureFilter, AveragesTheAreaEachPixelCovers) {
    const struct {
        const char* name;
        int sw, sh;
        std::vector<Pixel> source;
        int tw, th;
        std::vector<Pixel> expected;
    } cases[] = {
        // Whole 2x2 blocks: their means.
        {"blocks", 4, 2, {0xFF0000, 0x000000, 0x00FF00, 0x00FF00, 0xFF0000, 0x000000, 0x0000FF, 0x0000FF}, 2, 1,
         {0x800000, 0x008080}},
        // Three into two: the middle pixel gives half of itself to each.
        {"three_to_two", 3, 1, {0x000000, 0xFF0000, 0x1E0000}, 2, 1, {0x550000, 0x690000}},
        // A one-pixel line in an 8-pixel block shows faint, not dropped.
        {"thin_line", 8, 1, {0, 0, 0, 0xFFFFFF, 0, 0, 0, 0}, 1, 1, {0x202020}},
        // Odd by odd into two by two, 2.5 x 1.5 source pixels each: the
        // corners count whole in theirs, the grey middle a quarter in each.
        {"odd_sides", 5, 3,
         {0xFFFFFF, 0, 0, 0, 0x0000FF,  //
          0, 0, 0xC8C8C8, 0, 0,         //
          0, 0, 0, 0, 0xFF0000},
         2, 2, {0x515151, 0x0D0D51, 0x0D0D0D, 0x510D0D}},
        // One pixel spread over a bigger target.
        {"larger", 1, 1, {0x123456}, 3, 2, std::vector<Pixel>(6, 0x123456)},
    };
    for (const auto& c : cases) {
        const Canvas src = canvas_of(c.sw, c.sh, c.source);
        Canvas target(c.tw, c.th, 0xABCDEF);
        const BoxFilter filter(c.sw, c.sh, c.tw, c.th);
        EXPECT_EQ(filter.scale(src, src.bounds(), target), target.bounds()) << c.name;
        EXPECT_EQ(pixels_of(target), c.expected) << c.name;
        EXPECT_EQ(reference_scale(src, c.tw, c.th), c.expected) << c.name << ": the table itself is wrong";
    }
}

TEST(MiniatureFilter, MatchesTheAreaMeanOnAnyPictureAndSizes) {
    std::mt19937 random(19);
    const struct {
        int sw, sh, tw, th;
    } sizes[] = {{640, 480, 126, 83}, {97, 61, 13, 7}, {33, 17, 33, 17}, {50, 40, 1, 1}, {7, 5, 11, 9}};
    for (const auto& s : sizes) {
        Canvas src(s.sw, s.sh);
        for (int y = 0; y < s.sh; ++y)
            for (int x = 0; x < s.sw; ++x) src.set(x, y, random() & 0xFFFFFF);
        Canvas target(s.tw, s.th);
        BoxFilter(s.sw, s.sh, s.tw, s.th).scale(src, src.bounds(), target);
        const std::vector<Pixel> got = pixels_of(target), want = reference_scale(src, s.tw, s.th);
        // Exact integers against doubles: a channel may differ by one where
        // the mean lies on a half.
        int off = 0;
        for (size_t i = 0; i < got.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                const int d = int((got[i] >> (8 * c)) & 0xFF) - int((want[i] >> (8 * c)) & 0xFF);
                EXPECT_LE(std::abs(d), 1) << s.sw << "x" << s.sh << " -> " << s.tw << "x" << s.th << " at " << i;
                off += d != 0;
            }
        EXPECT_LT(off, int(got.size())) << "rounding is off nearly everywhere";
    }
}

// A changed rectangle writes exactly the target pixels it bears on, the
// same as scaling the whole picture gives there.
TEST(MiniatureFilter, AChangedRectangleRewritesOnlyWhatItBearsOn) {
    const int sw = 640, sh = 480, tw = 126, th = 83;
    Canvas src(sw, sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) src.set(x, y, rt::rgb_pixel(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
    const BoxFilter filter(sw, sh, tw, th);
    Canvas whole(tw, th);
    filter.scale(src, src.bounds(), whole);
    const Rect changes[] = {{300, 200, 301, 201}, {0, 0, 5, 5}, {633, 470, 700, 500}, {100, 7, 260, 9}};
    for (const Rect& changed : changes) {
        Canvas part(tw, th, 0xABCDEF);
        const Rect written = filter.scale(src, changed, part);
        EXPECT_EQ(written, filter.target_of(changed));
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                const bool inside = written.contains({x, y});
                // Every target pixel the change overlaps is inside.
                const Rect covers{x * sw / tw, y * sh / th, ((x + 1) * sw + tw - 1) / tw, ((y + 1) * sh + th - 1) / th};
                if (!covers.intersect(changed).empty()) {
                    EXPECT_TRUE(inside) << x << "," << y;
                }
                EXPECT_EQ(part.at(x, y), inside ? whole.at(x, y) : 0xABCDEF) << x << "," << y;
            }
    }
    Canvas untouched(tw, th, 0xABCDEF);
    EXPECT_TRUE(filter.scale(src, {640, 0, 700, 10}, untouched).empty()) << "off the screen";
}

// ---- The frame ----

namespace {

// A sealed memfd of `bytes`, holding `header` at its start when given.
int sealed_file(size_t bytes, const rt::preview::Header* header, bool seal = true) {
    const int fd = memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    EXPECT_EQ(ftruncate(fd, off_t(bytes)), 0);
    const size_t head = std::min(bytes, sizeof *header);
    if (header) {
        EXPECT_EQ(pwrite(fd, header, head, 0), ssize_t(head));
    }
    if (seal) {
        EXPECT_EQ(fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
    }
    return fd;
}

rt::preview::Header good_header() {
    rt::preview::Header h{};
    h.magic = rt::preview::MAGIC;
    h.version = rt::preview::VERSION;
    h.screen_width = 640, h.screen_height = 480, h.width = 4, h.height = 3, h.stride = 16;
    h.owner = int32_t(getpid());
    return h;
}

}  // namespace

TEST(PreviewFrame, OpensOnlyASealedFrameWhoseHeaderFitsIt) {
    const rt::preview::Header good = good_header();
    const size_t whole = rt::preview::frame_bytes(4, 3);
    auto with = [&](auto change) {
        rt::preview::Header h = good;
        change(h);
        return h;
    };
    const rt::preview::Header bad_magic = with([](auto& h) { h.magic = 0x12345678; });
    const rt::preview::Header bad_version = with([](auto& h) { h.version = 2; });
    const rt::preview::Header narrow_stride = with([](auto& h) { h.stride = 12; });
    const rt::preview::Header huge = with([](auto& h) { h.screen_width = 9000; });
    const rt::preview::Header empty_side = with([](auto& h) { h.height = 0; });
    const struct {
        const char* name;
        int fd;
        std::string why;  // empty: opens
    } cases[] = {
        {"good", sealed_file(whole, &good), ""},
        {"larger_file", sealed_file(whole + 100, &good), ""},
        {"not_open", 987, "cannot use the descriptor: Bad file descriptor"},
        {"unsealed", sealed_file(whole, &good, false), "not a preview frame: its size is not sealed"},
        {"short", sealed_file(40, &good), "not a preview frame: 40 bytes, less than its header"},
        {"wrong_magic", sealed_file(whole, &bad_magic), "not a preview frame: its header is wrong"},
        {"wrong_version", sealed_file(whole, &bad_version), "not a preview frame: its header is wrong"},
        {"narrow_stride", sealed_file(whole, &narrow_stride), "not a preview frame: its sizes are wrong"},
        {"huge_screen", sealed_file(whole, &huge), "not a preview frame: its sizes are wrong"},
        {"no_height", sealed_file(whole, &empty_side), "not a preview frame: its sizes are wrong"},
        {"pixels_cut", sealed_file(whole - 1, &good), "not a preview frame: 111 bytes, too few for its 4x3 pixels"},
    };
    for (const auto& c : cases) {
        rt::Result<Frame> frame = Frame::open(c.fd);
        if (c.why.empty()) {
            ASSERT_TRUE(frame) << c.name << ": " << frame.why();
            EXPECT_EQ(frame->width(), 4);
            EXPECT_EQ(frame->screen_height(), 480);
            EXPECT_EQ(frame->owner(), getpid());
        } else {
            ASSERT_FALSE(frame) << c.name;
            EXPECT_EQ(frame.why(), c.why) << c.name;
            if (c.fd != 987) close(c.fd);
        }
    }
}

TEST(PreviewFrame, AReaderSeesOnlyWholeFrames) {
    rt::Result<Frame> made = Frame::create(640, 480, 5, 3);
    ASSERT_TRUE(made) << made.why();
    // The other side's mapping, as the saver has it.
    rt::Result<Frame> writer = Frame::open(fcntl(made->fd(), F_DUPFD_CLOEXEC, 0));
    ASSERT_TRUE(writer) << writer.why();
    EXPECT_EQ(writer->screen_width(), 640);
    EXPECT_EQ(writer->height(), 3);

    Canvas copy;
    EXPECT_EQ(made->sequence(), 0u);
    EXPECT_FALSE(made->read(copy)) << "nothing written yet";

    writer->begin_write();
    writer->pixels().fill({0, 0, 5, 3}, 0x102030, {0, 0, 5, 3});
    EXPECT_FALSE(made->read(copy)) << "half a frame";
    writer->end_write();
    const std::optional<uint32_t> first = made->read(copy);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first % 2, 0u);
    EXPECT_EQ(*first, made->sequence());
    EXPECT_EQ(pixels_of(copy), std::vector<Pixel>(15, 0x102030));

    writer->begin_write();
    writer->pixels().set(4, 2, 0xFFFFFF);
    writer->end_write();
    const std::optional<uint32_t> second = made->read(copy);
    ASSERT_TRUE(second);
    EXPECT_GT(*second, *first);
    EXPECT_EQ(copy.at(4, 2), 0xFFFFFFu);

    // The made frame's size is sealed: the saver cannot shrink it under
    // the dialog's mapping.
    EXPECT_NE(ftruncate(made->fd(), 10), 0);
}

// ---- The display ----

namespace {

struct Host : rt::DisplayHost {
    std::vector<rt::InputEvent> events;
    void deliver(const rt::InputEvent& e) override { events.push_back(e); }
    std::string dump_state() override { return "{}"; }
    void invalidate_screen() override {}
    bool write_profile(const std::string&, const std::string&, const std::string&) override { return false; }
};

// A miniature display on a new frame, the frame's owner `owner`.
std::unique_ptr<rt::MiniatureDisplay> display_for(Frame& made, pid_t owner) {
    test_support::set_frame_owner(made.fd(), owner);
    rt::Result<Frame> frame = Frame::open(fcntl(made.fd(), F_DUPFD_CLOEXEC, 0));
    EXPECT_TRUE(frame) << frame.why();
    return std::make_unique<rt::MiniatureDisplay>(std::move(*frame));
}

}  // namespace

TEST(MiniatureDisplay, PresentWritesTheScaledScreenIntoTheFrame) {
    rt::Result<Frame> made = Frame::create(64, 48, 8, 6);
    ASSERT_TRUE(made);
    auto display = display_for(*made, getpid());
    EXPECT_EQ(display->width(), 64);
    EXPECT_EQ(display->height(), 48);
    EXPECT_EQ(display->display_name(), "preview " + std::to_string(getpid()));

    // An 8x8 block of the screen is one pixel of the miniature.
    display->screen().fill({8, 8, 16, 16}, 0xFFFFFF, display->screen().bounds());
    display->screen().fill({8, 8, 16, 12}, 0x000000, display->screen().bounds());
    const Rect changed{8, 8, 16, 16};
    display->present(std::span(&changed, 1));
    Canvas copy;
    const std::optional<uint32_t> first = made->read(copy);
    ASSERT_TRUE(first);
    EXPECT_EQ(copy.at(1, 1), 0x808080u);
    EXPECT_EQ(copy.at(2, 1), 0u);

    // Nothing on the screen changed: no new frame.
    display->present({});
    EXPECT_EQ(made->sequence(), *first);
}

TEST(MiniatureDisplay, EndsWhenAskedToOrWhenItsShowerEnds) {
    rt::Result<Frame> made = Frame::create(64, 48, 8, 6);
    ASSERT_TRUE(made);
    Host host;
    {
        // Nothing to wait for but the deadline: the real clock passes.
        auto display = display_for(*made, getpid());
        const uint64_t start = display->now_ms();
        EXPECT_TRUE(display->wait(host, start + 30));
        EXPECT_GE(display->now_ms(), start + 30);
        EXPECT_TRUE(host.events.empty());
        // SIGTERM, as the launcher ends a program.
        raise(SIGTERM);
        EXPECT_TRUE(display->wait(host, std::nullopt));
        ASSERT_EQ(host.events.size(), 1u);
        EXPECT_EQ(host.events[0].kind, rt::InputEvent::Kind::end);
        EXPECT_FALSE(display->wait(host, std::nullopt)) << "no more input after the end";
        EXPECT_EQ(display->end_of_input().exit_code, 0);
    }
    {
        // A shower that is gone already.
        const pid_t gone = fork();
        if (gone == 0) _exit(0);
        waitpid(gone, nullptr, 0);
        auto display = display_for(*made, gone);
        host.events.clear();
        display->poll(host);
        ASSERT_EQ(host.events.size(), 1u);
        EXPECT_EQ(host.events[0].kind, rt::InputEvent::Kind::end);
    }
    {
        // A shower that ends while the preview waits, without a word.
        test_support::StandInOwner shower;
        auto display = display_for(*made, shower.pid());
        host.events.clear();
        display->poll(host);
        EXPECT_TRUE(host.events.empty()) << "the shower still runs";
        shower.end();
        EXPECT_TRUE(display->wait(host, display->now_ms() + 20000));
        ASSERT_EQ(host.events.size(), 1u);
        EXPECT_EQ(host.events[0].kind, rt::InputEvent::Kind::end);
    }
}
