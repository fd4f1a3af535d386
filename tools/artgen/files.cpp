// .bmp, .ico and .png writers of the artwork generator (see files.h).
#include "artgen/files.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace artgen {

namespace {

// Builds .bmp and .ico images byte by byte in memory, writes byte vectors and PNG copies to disk,
// and reads the output folders from a command line. bmp_file and ico_file each lay down their own
// file header, then share put_dib for the info header, palette and colour rows; the icon appends
// its mask after that. Sizes and offsets are worked out before the first byte is pushed, because
// the headers state them. Multi-byte fields go through put16 and put32, low byte first whatever
// the host's byte order.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
}

// Bits are rounded up to whole 32-bit words: 369 pixels take 1476 bits, (1476 + 31) / 32 is 47
// words, so 188 bytes.
int row_bytes(int width) {
    return ((width * 4 + 31) / 32) * 4;
}

// BITMAPINFOHEADER, palette and bottom-up 4-bit rows of `p`, with
// `height_field` as the header's height (twice the rows for an icon).
void put_dib(std::vector<uint8_t>& b, const Indexed& p, int height_field, uint32_t image_size) {
    put32(b, 40);
    put32(b, uint32_t(p.width));
    put32(b, uint32_t(height_field));
    put16(b, 1);
    put16(b, 4);
    put32(b, 0);  // BI_RGB
    put32(b, image_size);
    put32(b, 0);
    put32(b, 0);
    put32(b, 16);
    put32(b, 16);
    // Palette entries go out as blue, green, red and a zero byte, the reverse of the order in Rgb.
    for (const Rgb& c : PALETTE) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    const int stride = row_bytes(p.width);
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(stride), 0);
        // Two pixels share a byte, the left one in the high half: indices 9 and 15 give 0x9F. The
        // OR needs a row that starts at zero, and indices must stay below 16 to fit their half.
        for (int x = 0; x < p.width; ++x) row[size_t(x / 2)] |= uint8_t(p.at(x, y) << (x % 2 ? 0 : 4));
        b.insert(b.end(), row.begin(), row.end());
    }
}

}  // namespace

std::vector<uint8_t> bmp_file(const Indexed& p) {
    const uint32_t image = uint32_t(row_bytes(p.width) * p.height);
    // The pixels start after file header, info header and palette: 14 + 40 + 64 = 118.
    const uint32_t offset = 14 + 40 + 16 * 4;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + image);
    put32(b, 0);
    put32(b, offset);
    put_dib(b, p, p.height, image);
    return b;
}

std::vector<uint8_t> ico_file(const Indexed& p, const std::vector<bool>& transparent) {
    // The mask has one bit per pixel, its rows also padded to 4 bytes. A 32 x 32 icon gets 4-byte
    // mask rows, so image_size is 40 + 64 + 512 + 128 = 744.
    const int mask_stride = ((p.width + 31) / 32) * 4;
    const uint32_t xor_size = uint32_t(row_bytes(p.width) * p.height);
    const uint32_t and_size = uint32_t(mask_stride * p.height);
    const uint32_t image_size = 40 + 16 * 4 + xor_size + and_size;
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1);
    put16(b, 1);
    b.push_back(uint8_t(p.width));
    b.push_back(uint8_t(p.height));
    b.push_back(16);
    b.push_back(0);
    put16(b, 1);
    put16(b, 4);
    put32(b, image_size);
    put32(b, 6 + 16);
    // The height field covers colour rows and mask rows together, so 32 rows are stated as 64.
    put_dib(b, p, p.height * 2, xor_size + and_size);
    // Mask rows are bottom-up too, the leftmost pixel in the highest bit: x = 10 sets 0x20 in byte
    // 1. `transparent` is indexed top-down like the picture and needs width x height entries.
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(mask_stride), 0);
        for (int x = 0; x < p.width; ++x)
            if (transparent[size_t(y) * size_t(p.width) + size_t(x)]) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test after the flush
    // catches both.
    if (!out.flush()) throw std::runtime_error("cannot write '" + path + "'");
}

void write_png(const std::string& path, const Indexed& p, int scale) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot write '" + path + "'");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng failed");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write '" + path + "'");
    }
    const int w = p.width * scale, h = p.height * scale;
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division repeats each source pixel: with scale 3, output columns 0 to 2 all
            // read column 0.
            const Rgb& c = PALETTE[p.at(x / scale, y / scale)];
            row[size_t(x) * 3] = c.r;
            row[size_t(x) * 3 + 1] = c.g;
            row[size_t(x) * 3 + 2] = c.b;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

std::optional<OutputFolders> output_folders(int argc, char** argv, const char* program) {
    OutputFolders folders;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--out-dir")
            folders.out_dir = argv[i + 1];
        else if (arg == "--png-dir")
            folders.png_dir = argv[i + 1];
        else
            folders.out_dir.clear(), i = argc;
    }
    // An unknown option clears out_dir and ends the loop, so it fails here like a missing
    // --out-dir. argc counts the program name, so complete option-value pairs make it odd; an even
    // count means an option without its value.
    if (folders.out_dir.empty() || argc % 2 == 0) {
        std::cerr << "usage: " << program << " --out-dir DIR [--png-dir DIR]\n";
        return std::nullopt;
    }
    return folders;
}

}  // namespace artgen
