// Pictures as the end-to-end tests compare them: 0x00RRGGBB pixels, rows
// top to bottom. Read from a 4-bit DIB file (the committed artwork) or a
// PNG file, and written as PNG for a person to look at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Rgb = uint32_t;

inline constexpr Rgb rgb(uint8_t r, uint8_t g, uint8_t b) {
    return (Rgb(r) << 16) | (Rgb(g) << 8) | b;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A 4-bit uncompressed DIB, as a .bmp file (with its file header) or as
// a packed DIB (header, colour table, pixels). Empty, with the reason in
// `error`, when the file is not one.
std::optional<Image> read_4bit_dib(const std::string& path, std::string& error);

// Writes the picture as an RGB PNG; false when it cannot.
bool write_png(const Image& image, const std::string& path);
// Reads a PNG file (a headless run's snapshot); empty when it cannot.
std::optional<Image> read_png(const std::string& path);

}  // namespace e2e
