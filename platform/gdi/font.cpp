// A font's metrics, worked out once from its cell and its glyphs.
#include "gdi/font.h"

#include <algorithm>

namespace rt {

namespace {

// The average width of the letters as the platform computes it for dialog
// base units: the 52 letters a-z and A-Z, rounded to the nearest pixel.
int average_letter_width(const std::array<Glyph, 256>& glyphs) {
    int sum = 0;
    for (int c = 'a'; c <= 'z'; ++c) sum += glyphs[size_t(c)].advance + glyphs[size_t(c - 'a' + 'A')].advance;
    return (sum / 26 + 1) / 2;
}

}  // namespace

Font::Font(const FontCell& cell, std::array<Glyph, 256> glyphs, std::string family)
    : m_glyphs(std::move(glyphs)), m_family(std::move(family)) {
    TEXTMETRIC& tm = m_metrics;
    const int height = std::max(1, cell.ascent + cell.descent);
    tm.tmHeight = int16_t(height);
    tm.tmAscent = int16_t(cell.ascent);
    tm.tmDescent = int16_t(cell.descent);
    tm.tmInternalLeading = int16_t(std::max(0, height - cell.em));
    tm.tmExternalLeading = int16_t(std::max(0, cell.external_leading));
    tm.tmAveCharWidth = int16_t(average_letter_width(m_glyphs));
    int widest = 0;
    for (int c = 0x20; c < 0x100; ++c) widest = std::max(widest, m_glyphs[size_t(c)].advance);
    tm.tmMaxCharWidth = int16_t(widest);
    tm.tmWeight = int16_t(cell.weight);
    tm.tmItalic = cell.italic ? 1 : 0;
    tm.tmUnderlined = cell.underline ? 1 : 0;
    tm.tmStruckOut = cell.strikeout ? 1 : 0;
    // The character range of an outline font in the ANSI character set.
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmPitchAndFamily = cell.pitch_and_family;
    tm.tmCharSet = ANSI_CHARSET;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;

    m_line_thickness = std::clamp(cell.line_thickness, 1, height);
    m_underline_row = std::clamp(cell.ascent + cell.underline_offset - 1, 0, height - m_line_thickness);
    m_strikeout_row = std::clamp(cell.ascent - cell.strikeout_offset, 0, height - m_line_thickness);
}

int Font::width(std::string_view text) const {
    int w = 0;
    for (char c : text) w += m_glyphs[static_cast<unsigned char>(c)].advance;
    return w;
}

}  // namespace rt
