// A font at one size, ready to draw: its metrics as GetTextMetrics gives
// them and a one-bit picture of every character of code page 1252.
//
// A font is made once, with all of its glyphs, and never changes after;
// every GDI font object that asks for the same face at the same size shares
// it. Text measured with a font is the sum of its characters' advances, with
// no kerning, as the period's bitmap fonts measured it.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// One character: `bits` holds width x height bytes, row by row, 1 for ink.
// The picture's top-left lies `left` pixels right of the pen and `top`
// pixels above the baseline; the pen then moves on by `advance`.
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;
};

// What a font maker knows about the face at its size, apart from the glyphs.
struct FontCell {
    int ascent = 0;   // rows from the cell's top down to the baseline
    int descent = 0;  // rows below the baseline
    int em = 0;       // the character height: the cell less the internal leading
    int external_leading = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    BYTE pitch_and_family = 0;
    int underline_offset = 1;  // rows below the baseline of the underline's top row
    int line_thickness = 1;
    int strikeout_offset = 0;  // rows above the baseline of the strike-out line
};

class Font {
public:
    Font(const FontCell& cell, std::array<Glyph, 256> glyphs, std::string family);

    const TEXTMETRIC& metrics() const { return m_metrics; }
    int height() const { return m_metrics.tmHeight; }
    int ascent() const { return m_metrics.tmAscent; }
    const Glyph& glyph(unsigned char c) const { return m_glyphs[c]; }
    int advance(unsigned char c) const { return m_glyphs[c].advance; }
    // The width of a run of characters drawn one after the other.
    int width(std::string_view text) const;

    // Rows from the cell's top of the underline (and the mnemonic mark)
    // and of the strike-out line; both are line_thickness() rows thick.
    int underline_row() const { return m_underline_row; }
    int strikeout_row() const { return m_strikeout_row; }
    int line_thickness() const { return m_line_thickness; }
    bool underlined() const { return m_metrics.tmUnderlined != 0; }
    bool struck_out() const { return m_metrics.tmStruckOut != 0; }

    // The family of the face it was drawn from; "" for the built-in font.
    const std::string& family() const { return m_family; }

private:
    TEXTMETRIC m_metrics{};
    std::array<Glyph, 256> m_glyphs;
    std::string m_family;
    int m_underline_row = 0;
    int m_strikeout_row = 0;
    int m_line_thickness = 1;
};

// The built-in font: a small bitmap face of the runtime's own (a 5 x 7
// design in a 6 x 13 cell), for when no font file can be had. Its size is
// its own, scaled by whole steps for large character heights.
Font make_builtin_font(int character_height, int weight, bool italic, bool underline, bool strikeout);

}  // namespace rt
