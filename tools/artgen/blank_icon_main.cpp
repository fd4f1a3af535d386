// brivel_artgen_blank: draws the Blank Screen saver's class icon.
//
//   brivel_artgen_blank --out-dir DIR [--png-dir DIR]
//
// writes DIR/blank.ico (32 x 32, 16 colours): a small grey monitor on its
// stand, its screen dark; with --png-dir also blank-icon.png there (the icon
// enlarged 8 times), for looking at it. The palette and the file formats are
// those of the bouncer's artwork.
#include "artgen/files.h"
#include "artgen/raster.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using artgen::Indexed;

constexpr int SIZE = 32;
constexpr uint8_t GREEN = 10;

struct Icon {
    Indexed picture{SIZE, SIZE};
    std::vector<bool> transparent = std::vector<bool>(SIZE * SIZE, true);

    void put(int x, int y, uint8_t colour) {
        picture.at(x, y) = colour;
        transparent[size_t(y) * SIZE + size_t(x)] = false;
    }
    // Every pixel of [left, right] x [top, bottom].
    void fill(int left, int top, int right, int bottom, uint8_t colour) {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) put(x, y, colour);
    }
    // A one-pixel frame: `lit` on the top and left sides, `shade` on the
    // bottom and right ones.
    void bevel(int left, int top, int right, int bottom, uint8_t lit, uint8_t shade) {
        for (int x = left; x <= right; ++x) put(x, top, lit), put(x, bottom, shade);
        for (int y = top; y <= bottom; ++y) put(left, y, lit), put(right, y, shade);
        put(right, top, shade);
        put(left, bottom, shade);
    }
    // A light grey block with a black outline and a raised edge inside it.
    void raised(int left, int top, int right, int bottom) {
        fill(left, top, right, bottom, artgen::BLACK);
        fill(left + 1, top + 1, right - 1, bottom - 1, artgen::LIGHT_GREY);
        bevel(left + 1, top + 1, right - 1, bottom - 1, artgen::WHITE, artgen::DARK_GREY);
    }
};

Icon draw_blank_icon() {
    Icon icon;
    // The stand's neck, its foot in front of it, and the cabinet over both.
    icon.raised(13, 21, 18, 27);
    icon.raised(8, 26, 23, 30);
    icon.raised(1, 1, 30, 22);
    // The screen, set into the cabinet: its rim sunk (dark above and to
    // the left, lit below and to the right), the glass black.
    icon.bevel(4, 3, 27, 18, artgen::DARK_GREY, artgen::WHITE);
    icon.fill(5, 4, 26, 17, artgen::BLACK);
    // A faint gleam on the dark glass, in its upper left corner.
    for (int i = 0; i < 4; ++i) icon.put(7 + i, 9 - i, artgen::DARK_GREY);
    // The switch and the power lamp below the screen.
    icon.fill(21, 20, 22, 20, artgen::DARK_GREY);
    icon.put(25, 20, GREEN);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<artgen::OutputFolders> folders = artgen::output_folders(argc, argv, "brivel_artgen_blank");
    if (!folders) return 2;
    const std::string& out_dir = folders->out_dir;
    const std::string& png_dir = folders->png_dir;
    try {
        const Icon icon = draw_blank_icon();
        artgen::write_bytes((std::filesystem::path(out_dir) / "blank.ico").string(),
                            artgen::ico_file(icon.picture, icon.transparent));
        if (!png_dir.empty())
            artgen::write_png((std::filesystem::path(png_dir) / "blank-icon.png").string(), icon.picture, 8);
    } catch (const std::exception& e) {
        std::cerr << "brivel_artgen_blank: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
