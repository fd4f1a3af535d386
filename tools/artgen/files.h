// The file formats the artwork is written in: 4-bit uncompressed .bmp,
// one-image 16-colour .ico, and .png (for looking at the pictures).
#pragma once

#include "artgen/raster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

// A .bmp file: file header, 40-byte BITMAPINFOHEADER (bottom-up, 1 plane,
// 4 bits, BI_RGB, image size = rows x row bytes, 0 pixels per metre, 16/16
// colours), the palette, the rows padded to 4 bytes.
std::vector<uint8_t> bmp_file(const Indexed& picture);

// A .ico file with one 4-bit image; `transparent` marks the pixels whose
// AND-mask bit is set (they are black in the colour image).
std::vector<uint8_t> ico_file(const Indexed& picture, const std::vector<bool>& transparent);

// Writes the picture in true colour, each pixel as scale x scale pixels.
// Throws std::runtime_error on failure.
void write_png(const std::string& path, const Indexed& picture, int scale);

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Where an artwork program writes, from its command line
// "--out-dir DIR [--png-dir DIR]"; nothing, after the usage line on
// standard error, when the line is wrong.
struct OutputFolders {
    std::string out_dir;
    std::string png_dir;  // empty: no PNG copies to look at
};
std::optional<OutputFolders> output_folders(int argc, char** argv, const char* program);

}  // namespace artgen
