// Reading 4-bit DIBs and writing PNGs for the end-to-end tests.
#include "e2e/image.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace e2e {
namespace {

uint32_t le16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
// The last byte is cast before its shift because a uint8_t promotes to signed int, where 0x80 <<
// 24 does not fit. Nothing checks `at`, so callers compare the size first.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

}  // namespace

std::optional<Image> read_4bit_dib(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t header = 0;
    std::optional<size_t> bits_at;
    // With the 14-byte file header, the pixel offset is read from the file. A packed DIB starts at
    // its info header, so `bits_at` stays empty until the table's size is known.
    if (b.size() >= 14 && b[0] == 'B' && b[1] == 'M') {
        header = 14;
        bits_at = le32(b, 10);
    }
    // The size is tested first so that le32 stays inside the data; 40 bytes cover every header
    // field read below.
    if (b.size() < header + 40 || le32(b, header) < 40) {
        error = path + " has no bitmap header";
        return std::nullopt;
    }
    const auto width = static_cast<int32_t>(le32(b, header + 4));
    const auto height = static_cast<int32_t>(le32(b, header + 8));
    const uint32_t bit_count = le16(b, header + 14);
    const uint32_t compression = le32(b, header + 16);
    uint32_t colours = le32(b, header + 32);
    // Zero stands for the full table of a 4-bit picture.
    if (colours == 0) colours = 16;
    if (width <= 0 || height == 0 || bit_count != 4 || compression != 0 || colours > 16) {
        error = path + " is not an uncompressed 4-bit DIB";
        return std::nullopt;
    }
    // The header's own stated size is used, so longer headers work too. A packed DIB with a
    // 40-byte header and 16 colours has its table at 40 and its pixels at 104.
    const size_t table = header + le32(b, header);
    if (!bits_at) bits_at = table + colours * 4;
    const int rows = height < 0 ? -height : height;
    // Rows are padded to 4 bytes: 9 pixels are 36 bits, which take 8 bytes.
    const size_t stride = (static_cast<size_t>(width) * 4 + 31) / 32 * 4;
    // The loops index `b` unchecked, so both the table and the last row must end within the file.
    if (b.size() < table + colours * 4 || b.size() < *bits_at + stride * rows) {
        error = path + " is cut short";
        return std::nullopt;
    }
    Image image{width, rows, std::vector<Rgb>(static_cast<size_t>(width) * rows)};
    for (int y = 0; y < rows; ++y) {
        // Positive heights store the bottom row first.
        const size_t row = *bits_at + stride * (height > 0 ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            // Two pixels share a byte, the left one in the high half: x = 5 is the low half of
            // byte 2.
            const uint8_t pair = b[row + x / 2];
            const uint32_t index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            // A table may hold fewer than 16 colours; a larger index would take other bytes for a
            // colour.
            if (index >= colours) {
                error = path + " uses a colour outside its table";
                return std::nullopt;
            }
            const size_t e = table + index * 4;  // blue, green, red, 0
            image.pixels[static_cast<size_t>(y) * width + x] = rgb(b[e + 2], b[e + 1], b[e]);
        }
    }
    return image;
}

bool write_png(const Image& image, const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back here, with setjmp then returning
    // nonzero.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb p = image.at(x, y);
            // The casts keep the low 8 bits, so 0x00123456 is stored as 0x12, 0x34, 0x56.
            row[x * 3] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::optional<Image> read_png(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
    // Set before PNG_IMAGE_SIZE, which depends on it: 10 by 2 pixels need 60 bytes.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, which the flat index below relies on. Without a
    // background colour, transparent pixels blend onto the zeroed buffer, that is, onto black.
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    Image image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = rgb(bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]);
    return image;
}

}  // namespace e2e
