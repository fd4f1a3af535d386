// The canvas's 0x00RRGGBB pixels are unpacked into RGB bytes and handed to
// libpng's simplified writer, which reports its errors as a message instead
// of a long jump through our frames.
#include "gdi/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rt {

bool write_png(const Canvas& canvas, const std::string& path, std::string* why) {
    const auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (canvas.width() <= 0 || canvas.height() <= 0) return fail("the picture is empty");

    const size_t row_bytes = static_cast<size_t>(canvas.width()) * 3;
    std::vector<png_byte> rgb(row_bytes * canvas.height());
    for (int y = 0; y < canvas.height(); ++y) {
        const Pixel* src = canvas.row(y);
        png_byte* dst = rgb.data() + row_bytes * y;
        for (int x = 0; x < canvas.width(); ++x) {
            *dst++ = static_cast<png_byte>(src[x] >> 16);
            *dst++ = static_cast<png_byte>(src[x] >> 8);
            *dst++ = static_cast<png_byte>(src[x]);
        }
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return fail(std::strerror(errno));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width());
    image.height = static_cast<png_uint_32>(canvas.height());
    image.format = PNG_FORMAT_RGB;
    const bool encoded = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
    std::string reason = encoded ? std::string() : std::string(image.message);
    png_image_free(&image);
    // A full disk shows only when the buffered bytes go out.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flush_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded) return fail(reason);
    if (!flushed) return fail(std::strerror(flush_errno));
    if (!closed) return fail(std::strerror(errno));
    return true;
}

}  // namespace rt
