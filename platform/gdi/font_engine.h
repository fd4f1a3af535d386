// The font engine: from a logical font to a Font that can be drawn.
//
// A face name is resolved with fontconfig to an installed face; the names
// of the period's sans-serif screen fonts ("MS Sans Serif", "Helv",
// "System", ...) ask for the installed sans-serif face closest to them in
// metrics, any other name for itself first and then for those. The face is
// loaded with FreeType and rendered one bit a pixel with hinting, crisp and
// without grey edges, in the look of the period's bitmap fonts. The screen
// has 96 dots per inch: a negative height is the character height in
// pixels, a positive one the cell height.
//
// Faces, their resolution and the fonts made at each size are kept for the
// life of the engine: asking again for the same font gives the same object.
// When no face file can be found or loaded, the built-in font stands in.
#pragma once

#include <windows.h>

#include "gdi/font.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace rt {

// An installed face, as a face finder gives it.
struct FaceFile {
    std::string path;
    int index = 0;  // the face within the file
    std::string family;
    bool bold = false;    // the face itself is bold (otherwise bold is made up)
    bool italic = false;  // the face itself slants (otherwise slanting is made up)
};

// Finds the installed face for a name, bold or not, italic or not.
using FaceFinder = std::function<std::optional<FaceFile>(std::string_view face, bool bold, bool italic)>;

// The face fontconfig matches for a name; nothing when it finds no font at all.
std::optional<FaceFile> find_installed_face(std::string_view face, bool bold, bool italic);

// The height of a font of `points` points on the screen, as a LOGFONT's
// (negative) character height: 8 points are -11 pixels.
int height_for_points(int points);

class FontEngine {
public:
    explicit FontEngine(FaceFinder finder = find_installed_face);
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    // The font a logical font asks for; never null.
    std::shared_ptr<const Font> font(const LOGFONT& lf);
    // The installed face a name resolves to, as the engine uses it.
    std::optional<FaceFile> resolve(std::string_view face, bool bold, bool italic);

private:
    struct FreeType;
    using ResolveKey = std::tuple<std::string, bool, bool>;
    using FontKey = std::tuple<std::string, int, int, bool, bool, bool>;

    std::shared_ptr<const Font> make(const LOGFONT& lf);

    FaceFinder m_finder;
    std::unique_ptr<FreeType> m_freetype;
    std::map<ResolveKey, std::optional<FaceFile>> m_resolved;
    std::map<FontKey, std::shared_ptr<const Font>> m_fonts;
};

}  // namespace rt
