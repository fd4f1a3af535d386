// Laying out text as DrawText places it: mnemonic prefixes, line breaks,
// tab stops and word wrapping, measured in one font. The layout is
// independent of where the text is drawn; DrawText aligns its lines in the
// rectangle and draws them, DT_CALCRECT only measures them.
//
// - Unless DT_NOPREFIX: "&x" is x marked for an underline, "&&" is one
//   "&", and a lone "&" at the end is dropped.
// - Unless DT_SINGLELINE: a line feed, a carriage return or the pair of them
//   ends a line; a break at the very end of the text adds no empty line.
//   No text at all has no line and a height of 0.
// - With DT_EXPANDTABS a tab moves to the next stop, every eight average
//   character widths from the start of the line, and draws nothing.
// - With DT_WORDBREAK (and not DT_SINGLELINE) a line that would pass the
//   width breaks at its last blank, and the blanks at the break vanish; a
//   word wider than the whole width breaks after its last character that
//   fits, and every line holds at least one character.
#pragma once

#include <windows.h>

#include "gdi/font.h"

#include <string_view>
#include <vector>

namespace rt {

struct LaidChar {
    unsigned char c = 0;
    int x = 0;            // from the start of the line
    int advance = 0;      // how far the pen moves on
    bool marked = false;  // the mnemonic: underlined
    bool drawn = true;    // false for an expanded tab, which only moves the pen
};

struct TextLine {
    std::vector<LaidChar> chars;
    int width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    int width = 0;   // of the widest line
    int height = 0;  // of all lines: their count times the font's height
};

TextLayout layout_text(const Font& font, std::string_view text, int max_width, UINT format);

}  // namespace rt
