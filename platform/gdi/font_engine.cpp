// The font engine's FreeType side: faces opened once, sizes worked out the
// way the platform maps a height to a face, and every glyph of code page
// 1252 rendered one bit a pixel with the face's hinting.
#include "gdi/font_engine.h"

#include "kernel/codepage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt {

namespace {

constexpr int DEFAULT_CHARACTER_HEIGHT = 13;  // 10 points, for a height of 0
constexpr int LARGEST_CHARACTER_HEIGHT = 400;

// The vertical extent of a face in font units, as the platform measures
// the cell: the Windows ascent and descent of the OS/2 table where there is
// one, else the face's own.
struct VerticalUnits {
    long ascent = 0;
    long descent = 0;
    long line_gap = 0;
};

VerticalUnits vertical_units(FT_Face face) {
    VerticalUnits v{face->ascender, -face->descender,
                    std::max<long>(0, face->height - face->ascender + face->descender)};
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        v.ascent = os2->usWinAscent;
        v.descent = os2->usWinDescent;
        // What the face asks for between lines beyond the Windows cell.
        v.line_gap = std::max<long>(0, face->height - long(os2->usWinAscent) - long(os2->usWinDescent));
    }
    if (v.ascent + v.descent <= 0) v = {face->units_per_EM * 4 / 5, face->units_per_EM / 5, 0};
    return v;
}

long scaled_up(long units, int ppem, long upem) {
    return (units * ppem + upem - 1) / upem;
}
int scaled_round(long units, int ppem, long upem) {
    return int((units * ppem + upem / 2) / upem);
}

int cell_height(const VerticalUnits& v, int ppem, long upem) {
    return int(scaled_up(v.ascent, ppem, upem) + scaled_up(v.descent, ppem, upem));
}

// The pixels per em for a LOGFONT height: the character height itself, or
// the largest size whose cell fits a positive (cell) height.
int pixels_per_em(const VerticalUnits& v, long upem, int lf_height) {
    if (lf_height < 0) return std::clamp(-lf_height, 1, LARGEST_CHARACTER_HEIGHT);
    if (lf_height == 0) return DEFAULT_CHARACTER_HEIGHT;
    const int cell = std::min(lf_height, LARGEST_CHARACTER_HEIGHT * 2);
    int ppem = std::max(1, int((long(cell) * upem + (v.ascent + v.descent) / 2) / (v.ascent + v.descent)));
    while (ppem > 1 && cell_height(v, ppem, upem) > cell) --ppem;
    while (cell_height(v, ppem + 1, upem) <= cell) ++ppem;
    return ppem;
}

// The rendered picture of the glyph in the slot, one byte a pixel.
Glyph take_bitmap(const FT_GlyphSlot slot) {
    const FT_Bitmap& bm = slot->bitmap;
    Glyph g;
    g.advance = int((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.bits.assign(size_t(g.width) * size_t(g.height), 0);
    const int pitch = std::abs(bm.pitch);
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = bm.buffer + size_t(bm.pitch >= 0 ? y : g.height - 1 - y) * size_t(pitch);
        for (int x = 0; x < g.width; ++x) {
            bool ink = false;
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                ink = row[x >> 3] & (0x80 >> (x & 7));
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                ink = row[x] >= 128;
            g.bits[size_t(y) * size_t(g.width) + size_t(x)] = ink ? 1 : 0;
        }
    }
    return g;
}

}  // namespace

struct FontEngine::FreeType {
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;  // null where the file would not open

    FreeType() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeType() {
        for (auto& [key, face] : faces)
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;

    FT_Face open(const FaceFile& file) {
        const auto key = std::make_pair(file.path, file.index);
        auto it = faces.find(key);
        if (it != faces.end()) return it->second;
        FT_Face face = nullptr;
        if (!library || FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) face = nullptr;
        if (face && (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)) {
            FT_Done_Face(face);
            face = nullptr;
        }
        faces.emplace(key, face);
        return face;
    }
};

FontEngine::FontEngine(FaceFinder finder) : m_finder(std::move(finder)), m_freetype(std::make_unique<FreeType>()) {}

FontEngine::~FontEngine() = default;

std::optional<FaceFile> FontEngine::resolve(std::string_view face, bool bold, bool italic) {
    std::string name;
    for (char c : face) name += char(cp1252_lower(static_cast<unsigned char>(c)));
    ResolveKey key{name, bold, italic};
    auto it = m_resolved.find(key);
    if (it == m_resolved.end())
        it = m_resolved.emplace(key, m_finder ? m_finder(face, bold, italic) : std::nullopt).first;
    return it->second;
}

std::shared_ptr<const Font> FontEngine::font(const LOGFONT& lf) {
    const std::string_view face(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    std::string name;
    for (char c : face) name += char(cp1252_lower(static_cast<unsigned char>(c)));
    const int weight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    FontKey key{name, lf.lfHeight, weight, lf.lfItalic != 0, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) it = m_fonts.emplace(key, make(lf)).first;
    return it->second;
}

std::shared_ptr<const Font> FontEngine::make(const LOGFONT& lf) {
    const std::string_view name(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    const int weight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    const bool bold = weight >= 600, italic = lf.lfItalic != 0;
    const std::optional<FaceFile> file = resolve(name, bold, italic);
    FT_Face face = file ? m_freetype->open(*file) : nullptr;
    if (!face) {
        const int height = lf.lfHeight < 0   ? -lf.lfHeight
                           : lf.lfHeight > 0 ? lf.lfHeight * 10 / 13
                                             : DEFAULT_CHARACTER_HEIGHT;
        return std::make_shared<const Font>(make_builtin_font(height, weight, italic, lf.lfUnderline, lf.lfStrikeOut));
    }

    const long upem = face->units_per_EM;
    const VerticalUnits v = vertical_units(face);
    const int ppem = pixels_per_em(v, upem, lf.lfHeight);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
    const bool make_bold = bold && !file->bold, make_italic = italic && !file->italic;

    std::array<Glyph, 256> glyphs;
    for (int c = 0; c < 256; ++c) {
        const char32_t code = c < 0x20 ? 0 : cp1252_code_point(static_cast<unsigned char>(c));
        const FT_UInt index = code ? FT_Get_Char_Index(face, FT_ULong(code)) : 0;
        // A glyph that will not load is drawn as the face's missing-glyph box.
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO) != 0) {
            if (index == 0 || FT_Load_Glyph(face, 0, FT_LOAD_TARGET_MONO) != 0) continue;
        }
        FT_GlyphSlot slot = face->glyph;
        FT_Pos extra_advance = 0;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (make_italic) {
                FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
            if (make_bold) {
                const FT_Pos strength = std::max<FT_Pos>(64, ppem * 64 / 12);
                FT_Outline_EmboldenXY(&slot->outline, strength, 0);
                extra_advance = strength;
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) continue;
        Glyph g = take_bitmap(slot);
        g.advance += int((extra_advance + 32) >> 6);
        glyphs[size_t(c)] = std::move(g);
    }

    FontCell cell;
    cell.ascent = int(scaled_up(v.ascent, ppem, upem));
    cell.descent = int(scaled_up(v.descent, ppem, upem));
    cell.em = ppem;
    cell.external_leading = scaled_round(v.line_gap, ppem, upem);
    cell.weight = weight;
    cell.italic = italic;
    cell.underline = lf.lfUnderline != 0;
    cell.strikeout = lf.lfStrikeOut != 0;
    cell.pitch_and_family = FT_IS_FIXED_WIDTH(face) ? BYTE(0x30) : BYTE(0x21);  // variable pitch, swiss
    const int thickness = std::max(1, scaled_round(face->underline_thickness, ppem, upem));
    cell.line_thickness = thickness;
    // A row of space between the baseline and the underline, as the
    // period's fonts drew it, where the descent leaves room for it.
    cell.underline_offset = std::clamp(scaled_round(-face->underline_position, ppem, upem) + 1, 1,
                                       std::max(1, cell.descent - thickness + 1));
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    cell.strikeout_offset = os2 && os2->version != 0xFFFF && os2->yStrikeoutPosition > 0
                                ? scaled_round(os2->yStrikeoutPosition, ppem, upem)
                                : ppem / 3;
    return std::make_shared<const Font>(Font(cell, std::move(glyphs), file->family));
}

}  // namespace rt
