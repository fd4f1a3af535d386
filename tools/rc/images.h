// Reading the picture files that a script names: a .bmp file becomes a
// packed DIB, an .ico file becomes icon images and their group directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace rc {

// Throws std::runtime_error (with a message fit for the script's line) when
// the file cannot be read or is not a picture of the expected kind.
std::vector<uint8_t> read_file(const std::filesystem::path& path);

// The bitmap file minus its 14-byte file header, with the pixels following
// the colour table directly.
std::vector<uint8_t> packed_dib_from_bmp(const std::vector<uint8_t>& file);

struct IconSet {
    std::vector<std::vector<uint8_t>> images;  // each a packed DIB of doubled height
    // The group directory, with image ids first_id, first_id + 1, ...
    std::vector<uint8_t> group(uint16_t first_id) const;

    // Per image, the 12 bytes of its directory entry that precede the id.
    std::vector<uint8_t> directory;
};

IconSet icons_from_ico(const std::vector<uint8_t>& file);

}  // namespace rc
