// brivel_icopng ICO PNG: writes the largest image of an icon file as a
// PNG with an alpha channel, for the desktop's icon theme. The image's
// AND mask becomes the transparency; a 32-bit image keeps its own alpha.
// Palette images of 1, 4 and 8 bits and true-colour ones of 24 and 32
// bits are read. Exit code 0, or 1 after one line on standard error.
#include "rc/images.h"

#include <png.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

// The default 0 x 0 picture is smaller than anything decode returns, so main can use it as the
// starting point of its search.
struct Rgba {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // top-down rows of R, G, B, A
};

// Reads a little-endian number of 1 to 4 bytes, starting from the highest byte: 34 12 gives
// 0x1234. Every read of the image goes through this bounds check, so decode needs no size check of
// its own and a short image ends in an exception.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    if (at + bytes > b.size()) throw std::runtime_error("the icon image is cut short");
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// A packed DIB of doubled height (colour rows, then the AND mask's).
Rgba decode(const std::vector<uint8_t>& dib) {
    const uint32_t header = le(dib, 0, 4);
    // The stored height counts colour rows and mask rows together, so a 32 x 32 icon says 64 here.
    const int width = int(le(dib, 4, 4)), height = int(le(dib, 8, 4)) / 2;
    const int bits = int(le(dib, 14, 2));
    if (le(dib, 16, 4) != 0) throw std::runtime_error("compressed icon images are not read");
    // A top-down image, with its negative height, is refused here too. The upper limit keeps the
    // pixel buffer to 4 MiB and the size arithmetic small.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) throw std::runtime_error("bad icon size");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        throw std::runtime_error("icon images of " + std::to_string(bits) + " bits are not read");
    const uint32_t used = le(dib, 32, 4);
    // A count of 0 means the full table, 16 entries for 4 bits.
    const size_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
    const size_t palette = header, rows = palette + 4 * colours;
    // Rows are padded to 4 bytes: 33 pixels of 1 bit take 8 bytes, not 5.
    const size_t row_bytes = (size_t(width) * bits + 31) / 32 * 4;
    const size_t mask_row = (size_t(width) + 31) / 32 * 4;
    const size_t mask = rows + row_bytes * height;
    Rgba out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        const size_t row = rows + row_bytes * (height - 1 - y);  // bottom-up
        const size_t mrow = mask + mask_row * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &out.pixels[(size_t(y) * width + x) * 4];
            uint32_t bgra;
            if (bits <= 8) {
                const size_t bit = size_t(x) * bits;
                // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 starts at bit
                // 12: byte 1, shift 0, the low half.
                const uint32_t index = (le(dib, row + bit / 8, 1) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= colours) throw std::runtime_error("a pixel names a colour past the palette");
                // The fourth byte of a palette entry is not alpha, so it is forced to opaque; the
                // mask alone decides transparency here.
                bgra = le(dib, palette + 4 * index, 4) | 0xff000000u;
            } else {
                bgra = le(dib, row + size_t(x) * bits / 8, bits / 8);
                if (bits == 24) bgra |= 0xff000000u;
            }
            const bool clear = (le(dib, mrow + x / 8, 1) >> (7 - x % 8)) & 1;
            p[0] = uint8_t(bgra >> 16);
            p[1] = uint8_t(bgra >> 8);
            p[2] = uint8_t(bgra);
            // A set mask bit wins even over the alpha of a 32-bit image.
            p[3] = clear ? 0 : uint8_t(bgra >> 24);
        }
    }
    return out;
}

void write_png(const std::string& path, const Rgba& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error(path + ": cannot write it");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back here, so one branch cleans up after both a failed
    // setup and a failed write. The test of info comes first because png may be null.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        throw std::runtime_error(path + ": cannot write the PNG");
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.pixels[size_t(y) * image.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fclose(f) != 0) throw std::runtime_error(path + ": cannot write it");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: brivel_icopng ICO PNG\n";
        return 1;
    }
    try {
        const rc::IconSet icons = rc::icons_from_ico(rc::read_file(argv[1]));
        if (icons.images.empty()) throw std::runtime_error("the icon file holds no image");
        Rgba best;
        for (const auto& dib : icons.images) {
            Rgba image = decode(dib);
            // On equal areas the earlier image stays. Every image is decoded, so one unreadable
            // image fails the whole run.
            if (image.width * image.height > best.width * best.height) best = std::move(image);
        }
        write_png(argv[2], best);
    } catch (const std::exception& e) {
        std::cerr << "brivel_icopng: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
