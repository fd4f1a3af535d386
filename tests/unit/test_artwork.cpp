// The committed artwork of the bouncer saver: the title and the frame sheet
// in their exact bitmap format, colour table and sizes, with their black
// margins, the title equal to frame 0 but for its red mark, the colours each
// picture may use; and the class icon's format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// At 4 bits a pixel, 369 pixels take 185 bytes, which pad to the 188-byte rows used in
// load_bitmap. A frame is therefore 361 * 188 = 67868 bytes, and the sheet of three is 203604.
constexpr int WIDTH = 369, FRAME_HEIGHT = 361, MARGIN = 6;
// The red mark's region, as displayed.
constexpr int MARK_LEFT = 8, MARK_RIGHT = 40, MARK_TOP = 176, MARK_BOTTOM = 340;

// Entries are in red, green, blue order, the reverse of the files. The tests name colours by their
// index here: 0, 7, 8 and 15 are the greys, 9 is the red of the mark.
constexpr uint8_t PALETTE[16][3] = {
    {0, 0, 0},     {191, 0, 0},     {0, 191, 0},     {191, 191, 0},   {0, 0, 191}, {191, 0, 191},
    {0, 191, 191}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// A file that cannot be opened gives an empty vector, so the caller's size check is what reports
// it. Binary mode keeps the bytes from being translated as text.
Bytes read(const std::string& name) {
    std::ifstream in(fs::path(BRIVEL_SOURCE_DIR) / "bouncer" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Little-endian, like the files. at() throws past the end instead of reading stray memory.
uint16_t u16(const Bytes& b, size_t at) {
    return uint16_t(b.at(at) | (b.at(at + 1) << 8));
}
// Both halves are widened before the shift, so a high half of 0x8000 or more cannot overflow a
// signed int.
uint32_t u32(const Bytes& b, size_t at) {
    return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16;
}

// An entry is four bytes: blue, green, red and a zero. With the table at 54, colour 9 starts at
// byte 90 and must read 0, 0, 255, 0.
void expect_palette(const Bytes& b, size_t at, const std::string& what) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(b.at(at + 4 * i + 0), PALETTE[i][2]) << what << " colour " << i << " blue";
        EXPECT_EQ(b.at(at + 4 * i + 1), PALETTE[i][1]) << what << " colour " << i << " green";
        EXPECT_EQ(b.at(at + 4 * i + 2), PALETTE[i][0]) << what << " colour " << i << " red";
        EXPECT_EQ(b.at(at + 4 * i + 3), 0) << what << " colour " << i;
    }
}

// A 4-bit picture read top-down.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // Unchecked: x and y must lie within the picture, and an empty picture has no valid position.
    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Checks the file against the format of the saver's bitmaps and decodes it.
Picture load_bitmap(const std::string& name, int height, uint32_t image_size) {
    const Bytes b = read(name);
    Picture p;
    EXPECT_EQ(b.size(), 14u + 40 + 64 + image_size) << name;
    // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a value.
    // Leaving here keeps the unchecked indexing below within the file; the empty picture tells the
    // caller that nothing was loaded.
    if (b.size() != 14u + 40 + 64 + image_size) return p;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(b, 2), b.size()) << name;
    EXPECT_EQ(u32(b, 10), 14u + 40 + 64) << name;
    // The height is expected positive, which in this format means rows stored from the bottom up;
    // the decoding below depends on it.
    const struct {
        size_t offset;
        uint32_t value;
        const char* field;
    } header[] = {
        {14, 40, "header size"},       {18, uint32_t(WIDTH), "width"}, {22, uint32_t(height), "height"},
        {30, 0, "compression"},        {34, image_size, "image size"}, {38, 0, "x pixels per metre"},
        {42, 0, "y pixels per metre"}, {46, 16, "colours used"},       {50, 16, "colours important"},
    };
    for (const auto& f : header) EXPECT_EQ(u32(b, f.offset), f.value) << name << " " << f.field;
    EXPECT_EQ(u16(b, 26), 1) << name << " planes";
    EXPECT_EQ(u16(b, 28), 4) << name << " bits per pixel";
    expect_palette(b, 54, name);

    const size_t stride = 188;
    EXPECT_EQ(stride * size_t(height), image_size);
    p.width = WIDTH;
    p.height = height;
    p.pixels.resize(size_t(WIDTH) * size_t(height));
    for (int y = 0; y < height; ++y) {
        // Row 0 of a 361-row picture starts at 118 + 360 * 188 = 67798, and its 188 bytes end
        // exactly at the end of the file, 67986.
        const size_t row = 118 + size_t(height - 1 - y) * stride;  // rows are stored bottom-up
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t byte = b[row + size_t(x / 2)];
            // The left pixel of a pair is in the high half of the byte: x = 4 and x = 5 both read
            // byte 2, high half first.
            p.pixels[size_t(y) * WIDTH + size_t(x)] = x % 2 ? byte & 15 : byte >> 4;
        }
    }
    return p;
}

// Frames lie one below the other, so frame 1 is rows 361 to 721 of the decoded sheet. The sheet
// must hold at least k + 1 frames, as the copy is not bounds-checked.
Picture frame_of(const Picture& sheet, int k) {
    Picture f{WIDTH, FRAME_HEIGHT, {}};
    f.pixels.assign(sheet.pixels.begin() + ptrdiff_t(k) * FRAME_HEIGHT * WIDTH,
                    sheet.pixels.begin() + ptrdiff_t(k + 1) * FRAME_HEIGHT * WIDTH);
    return f;
}

void expect_black_margin(const Picture& p, const std::string& what) {
    // Strays are counted and reported once, not as one failure per pixel. For a frame the inner
    // area left free is x 6 to 362 and y 6 to 354.
    int stray = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if ((x < MARGIN || y < MARGIN || x >= p.width - MARGIN || y >= p.height - MARGIN) && p.at(x, y) != 0)
                ++stray;
    EXPECT_EQ(stray, 0) << what << ": pixels not black in the " << MARGIN << "-pixel margin";
}

// Decoding yields values from 0 to 15, so a pixel can index the 16 counts directly.
std::vector<int> histogram(const Picture& p) {
    std::vector<int> counts(16, 0);
    for (uint8_t c : p.pixels) ++counts[c];
    return counts;
}

// The two bitmaps, read once for all the tests below.
const Picture& title() {
    // Loaded on the first call, so a format failure is reported in whichever test makes that call;
    // later callers just get the stored result.
    static const Picture p = load_bitmap("titlebmp.bmp", FRAME_HEIGHT, 67868);
    return p;
}
const Picture& sheet() {
    static const Picture p = load_bitmap("bouncedib.bmp", 3 * FRAME_HEIGHT, 203604);
    return p;
}

class Artwork : public ::testing::Test {
protected:
    void SetUp() override {
        // Without pixels the tests would index an empty vector. The load itself is checked, and
        // fails, in ArtworkFiles.
        if (title().pixels.empty() || sheet().pixels.empty()) GTEST_SKIP() << "the bitmaps did not load";
    }
};

TEST(ArtworkFiles, BitmapsHaveTheirExactHeaderAndColourTable) {
    // Reads the files anew instead of using title() and sheet(), so format failures show up in
    // this test whatever ran before it.
    EXPECT_EQ(load_bitmap("titlebmp.bmp", FRAME_HEIGHT, 67868).pixels.size(), size_t(WIDTH) * FRAME_HEIGHT);
    EXPECT_EQ(load_bitmap("bouncedib.bmp", 3 * FRAME_HEIGHT, 203604).pixels.size(), size_t(WIDTH) * 3 * FRAME_HEIGHT);
}

TEST_F(Artwork, TitleAndEveryFrameHaveTheBlackMargin) {
    expect_black_margin(title(), "title");
    for (int k = 0; k < 3; ++k) expect_black_margin(frame_of(sheet(), k), "frame " + std::to_string(k));
}

TEST_F(Artwork, TitleIsFrameZeroWithARedMarkInItsRegionOnly) {
    const Picture frame0 = frame_of(sheet(), 0);
    int red = 0, differing_outside = 0, red_outside = 0, non_red_changes = 0;
    for (int y = 0; y < FRAME_HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // Both ends are inclusive: 33 by 165, or 5445 pixels, of which more than 500 must be
            // red.
            const bool inside = x >= MARK_LEFT && x <= MARK_RIGHT && y >= MARK_TOP && y <= MARK_BOTTOM;
            const uint8_t t = title().at(x, y), f = frame0.at(x, y);
            if (t == 9) {
                ++red;
                // Counted apart from the differences, because a red pixel present in both pictures
                // would not show up as one.
                if (!inside) ++red_outside;
            }
            if (t != f) {
                if (!inside)
                    ++differing_outside;
                else if (t != 9)
                    ++non_red_changes;
            }
        }
    }
    EXPECT_EQ(differing_outside, 0) << "title pixels outside the mark that differ from frame 0";
    EXPECT_EQ(red_outside, 0);
    EXPECT_EQ(non_red_changes, 0) << "the mark may only add red";
    EXPECT_GT(red, 500) << "the red mark is missing or barely there";
}

TEST_F(Artwork, FramesUseGreysAndAFewPrismColours) {
    const std::set<int> greys = {0, 7, 8, 15};
    for (int k = 0; k < 3; ++k) {
        const std::vector<int> h = histogram(frame_of(sheet(), k));
        for (int c : {7, 8, 15}) EXPECT_GT(h[size_t(c)], 0) << "frame " << k << " lacks grey " << c;
        for (int c = 0; c < 16; ++c) {
            if (greys.contains(c)) continue;
            // Frame 0 may use greys alone. Frames 1 and 2 must each have between 1 and 49 pixels
            // of colours 2, 5 and 13, and none of the other non-greys.
            if (k == 0 || (c != 2 && c != 5 && c != 13)) {
                EXPECT_EQ(h[size_t(c)], 0) << "frame " << k << " uses colour " << c;
            } else {
                EXPECT_GT(h[size_t(c)], 0) << "frame " << k << " lacks colour " << c;
                EXPECT_LT(h[size_t(c)], 50) << "frame " << k << ": more than a few pixels of colour " << c;
            }
        }
    }
    const std::vector<int> title_colours = histogram(title());
    for (int c = 0; c < 16; ++c) {
        if (greys.contains(c) || c == 9) continue;
        EXPECT_EQ(title_colours[size_t(c)], 0) << "title uses colour " << c;
    }
}

TEST_F(Artwork, FramesAreThreeDifferentPhases) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(frame_of(sheet(), k).pixels, frame_of(sheet(), (k + 1) % 3).pixels)
            << "frames " << k << " and " << (k + 1) % 3 << " are the same";
}

TEST(ArtworkFiles, IconIsOne32By32SixteenColourImage) {
    const Bytes b = read("brivel.ico");
    // Header, colour table, 32 rows of 16 bytes and a mask of 32 rows of 4 bytes: 744. With the 22
    // bytes of directory before it the file is 766 bytes.
    const uint32_t image_size = 40 + 64 + 32 * 16 + 32 * 4;
    ASSERT_EQ(b.size(), 6u + 16 + image_size);
    EXPECT_EQ(u16(b, 0), 0);
    EXPECT_EQ(u16(b, 2), 1);  // icon
    EXPECT_EQ(u16(b, 4), 1);  // one image
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(b[8], 16);
    EXPECT_EQ(u16(b, 10), 1);
    EXPECT_EQ(u16(b, 12), 4);
    EXPECT_EQ(u32(b, 14), image_size);
    EXPECT_EQ(u32(b, 18), 22u);
    EXPECT_EQ(u32(b, 22), 40u);
    EXPECT_EQ(u32(b, 26), 32u);
    EXPECT_EQ(u32(b, 30), 64u);  // colour image and mask
    EXPECT_EQ(u16(b, 34), 1);
    EXPECT_EQ(u16(b, 36), 4);
    EXPECT_EQ(u32(b, 38), 0u);
    expect_palette(b, 62, "icon");
    // Something is drawn, and the mask leaves some of the icon opaque.
    const size_t pixels = 62 + 64, mask = pixels + 32 * 16;
    int drawn = 0, opaque = 0;
    // This counts bytes, not pixels: a byte holds two pixels and counts once if either is not
    // colour 0.
    for (size_t i = pixels; i < mask; ++i) drawn += b[i] != 0;
    // A zero bit in the mask is an opaque pixel, so the zero bits are counted: a byte of 0xF0 adds
    // 4, out of 1024 bits in the whole mask.
    for (size_t i = mask; i < b.size(); ++i) opaque += 8 - __builtin_popcount(b[i]);
    EXPECT_GT(drawn, 50);
    EXPECT_GT(opaque, 300);
}

}  // namespace
