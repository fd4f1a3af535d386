// brivel_artgen: draws the saver's artwork.
//
//   brivel_artgen --out-dir DIR [--png-dir DIR]
//
// writes DIR/titlebmp.bmp (369 x 361), DIR/bouncedib.bmp (369 x 1083, the
// three frames stacked) and DIR/brivel.ico (32 x 32, 16 colours); with
// --png-dir also title.png, frames.png and icon.png (the icon enlarged 8
// times) there, for looking at the pictures.
#include "artgen/emblem.h"
#include "artgen/files.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

int main(int argc, char** argv) {
    const std::optional<artgen::OutputFolders> folders = artgen::output_folders(argc, argv, "brivel_artgen");
    if (!folders) return 2;
    const std::string& out_dir = folders->out_dir;
    const std::string& png_dir = folders->png_dir;
    try {
        std::vector<artgen::Indexed> frames;
        for (int k = 0; k < artgen::FRAME_COUNT; ++k) frames.push_back(artgen::draw_frame(k));
        const artgen::Indexed title = artgen::draw_title(frames[0]);
        const artgen::Indexed sheet = artgen::stack_frames(frames);
        const artgen::Icon icon = artgen::draw_icon();

        const std::filesystem::path out(out_dir);
        artgen::write_bytes((out / "titlebmp.bmp").string(), artgen::bmp_file(title));
        artgen::write_bytes((out / "bouncedib.bmp").string(), artgen::bmp_file(sheet));
        artgen::write_bytes((out / "brivel.ico").string(), artgen::ico_file(icon.picture, icon.transparent));
        if (!png_dir.empty()) {
            const std::filesystem::path png(png_dir);
            artgen::write_png((png / "title.png").string(), title, 1);
            artgen::write_png((png / "frames.png").string(), sheet, 1);
            artgen::write_png((png / "icon.png").string(), icon.picture, 8);
        }
    } catch (const std::exception& e) {
        std::cerr << "brivel_artgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
