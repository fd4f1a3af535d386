// Finding an installed face for a face name, with fontconfig.
//
// The period's screen fonts "MS Sans Serif", "Helv" and "System" were
// sans-serif faces drawn after Helvetica. They, the other names that meant
// the same ("Helvetica", "Arial", "MS Shell Dlg") and an empty name ask for
// the faces below in this order: first the faces with Helvetica's metrics
// (Arial's are the same), whose 8-point cell and letter widths are those of
// the period's dialog font, then the wider common sans faces. Any other
// name is asked for as it is, with the same list after it, so that an
// installed face of that name wins.
#include "gdi/font_engine.h"

#include "kernel/codepage.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>
#include <vector>

namespace rt {

namespace {

constexpr std::array<const char*, 10> SANS_FACES = {
    "Arial",         "Liberation Sans", "Arimo",       "Helvetica",           "Nimbus Sans",
    "Nimbus Sans L", "FreeSans",        "DejaVu Sans", "Bitstream Vera Sans", "sans-serif",
};

constexpr std::array<const char*, 7> PERIOD_SANS_NAMES = {
    "", "ms sans serif", "helv", "system", "helvetica", "arial", "ms shell dlg",
};

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out += char(cp1252_lower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> families_for(std::string_view face) {
    std::vector<std::string> families;
    const std::string name = lower(face);
    bool period_name = false;
    for (const char* p : PERIOD_SANS_NAMES) period_name = period_name || name == p;
    if (!period_name) families.push_back(cp1252_to_utf8(face));
    for (const char* f : SANS_FACES) families.emplace_back(f);
    return families;
}

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

}  // namespace

std::optional<FaceFile> find_installed_face(std::string_view face, bool bold, bool italic) {
    if (!FcInit()) return std::nullopt;
    Pattern want(FcPatternCreate());
    if (!want) return std::nullopt;
    for (const std::string& family : families_for(face))
        FcPatternAddString(want.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(want.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(want.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, want.get(), FcMatchPattern);
    FcDefaultSubstitute(want.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, want.get(), &result));
    if (!match) return std::nullopt;

    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FaceFile found;
    found.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match.get(), FC_FAMILY, 0, &family) == FcResultMatch && family)
        found.family = reinterpret_cast<const char*>(family);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
    FcBool embolden = FcFalse;
    FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden);
    found.bold = weight >= FC_WEIGHT_DEMIBOLD && !embolden;
    found.italic = slant != FC_SLANT_ROMAN;
    return found;
}

int height_for_points(int points) {
    return -((points * 96 + 36) / 72);
}

}  // namespace rt
