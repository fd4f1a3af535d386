// DrawText's layout: prefixes first, then paragraphs, then the lines each
// paragraph wraps into, with the pen position of every character.
#include "gdi/font_layout.h"

#include <algorithm>

namespace rt {

namespace {

struct Char {
    unsigned char c = 0;
    bool marked = false;
};

// Runs before line splitting, so every later range indexes this output and not the caller's text.
// "a&bc" becomes three characters with b marked.
std::vector<Char> strip_prefixes(std::string_view text, bool prefixes) {
    std::vector<Char> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!prefixes || c != '&') {
            out.push_back({c, false});
        } else if (i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[++i]);
            out.push_back({next, next != '&'});
        }
    }
    return out;
}

bool is_blank(unsigned char c) {
    return c == ' ' || c == '\t';
}

class Measure {
public:
    Measure(const Font& font, bool expand_tabs)
        : m_font(font),
          m_expand_tabs(expand_tabs),
          m_tab_stop(std::max(1, 8 * (font.metrics().tmAveCharWidth > 0 ? font.metrics().tmAveCharWidth : 1))) {}
    bool is_tab_stop(unsigned char c) const { return m_expand_tabs && c == '\t'; }
    // How far a character at pen position x moves the pen.
    int advance(int x, unsigned char c) const {
        // A tab already on a stop moves a full step: with stops every 40 pixels, x = 50 advances
        // 30 to reach 80, while x = 40 advances 40.
        return is_tab_stop(c) ? (x / m_tab_stop + 1) * m_tab_stop - x : m_font.advance(c);
    }

private:
    const Font& m_font;
    bool m_expand_tabs;
    int m_tab_stop;
};

struct Span {
    size_t begin = 0;
    size_t end = 0;
};

// The lines one paragraph wraps into, as ranges of its characters.
std::vector<Span> wrap(const std::vector<Char>& chars, Span para, const Measure& m, int max_width) {
    std::vector<Span> lines;
    size_t start = para.begin;
    while (true) {
        int x = 0;
        size_t i = start;
        // para.end doubles as "no break point yet"; a real one is always smaller, since it is the
        // index of a blank inside the paragraph.
        size_t word_end = para.end;  // where the text before the last run of blanks ends
        bool broke = false;
        while (i < para.end) {
            const unsigned char c = chars[i].c;
            const int w = m.advance(x, c);
            if (is_blank(c)) {
                // Only the first blank after a word is recorded, so a run of blanks is left out
                // whole. Blanks at the start of a line offer no break point.
                if (i > start && !is_blank(chars[i - 1].c)) word_end = i;
            } else if (x + w > max_width && i > start) {
                broke = true;
                break;
            }
            x += w;
            ++i;
        }
        // An empty paragraph also ends here with one empty range, so a blank line keeps its
        // height.
        if (!broke) {
            lines.push_back({start, para.end});
            return lines;
        }
        // With 10-pixel characters and a width of 50, "ab cdef" overflows at e (50 + 10 > 50).
        // word_end is 2, so the line is "ab", and the next starts at c, after the blank.
        if (word_end != para.end) {
            lines.push_back({start, word_end});
            start = word_end;
            while (start < i && is_blank(chars[start].c)) ++start;
        } else {
            lines.push_back({start, i});
            start = i;
        }
    }
}

// Measures again from x = 0, because a tab's advance depends on its position in the finished line,
// not in the paragraph.
TextLine place(const std::vector<Char>& chars, Span span, const Measure& m) {
    TextLine line;
    int x = 0;
    for (size_t i = span.begin; i < span.end; ++i) {
        const Char& ch = chars[i];
        const int w = m.advance(x, ch.c);
        line.chars.push_back({ch.c, x, w, ch.marked, !m.is_tab_stop(ch.c)});
        x += w;
    }
    line.width = x;
    return line;
}

}  // namespace

// max_width counts only when wrapping. In single-line mode, carriage returns and line feeds stay
// in the line as ordinary characters.
TextLayout layout_text(const Font& font, std::string_view text, int max_width, UINT format) {
    const std::vector<Char> chars = strip_prefixes(text, !(format & DT_NOPREFIX));
    const Measure measure(font, format & DT_EXPANDTABS);
    const bool single = format & DT_SINGLELINE;
    const bool wrapping = !single && (format & DT_WORDBREAK);

    std::vector<Span> paragraphs;
    if (chars.empty()) {
        // no text, no line
    } else if (single) {
        paragraphs.push_back({0, chars.size()});
    } else {
        size_t begin = 0, i = 0;
        while (i < chars.size()) {
            const unsigned char c = chars[i].c;
            if (c != '\r' && c != '\n') {
                ++i;
                continue;
            }
            paragraphs.push_back({begin, i});
            // Only a carriage return followed by a line feed counts as a pair; the reverse order
            // makes two breaks with an empty paragraph between them.
            i += (c == '\r' && i + 1 < chars.size() && chars[i + 1].c == '\n') ? 2 : 1;
            begin = i;
        }
        if (begin < chars.size()) paragraphs.push_back({begin, chars.size()});
    }

    TextLayout layout;
    for (const Span& para : paragraphs) {
        const std::vector<Span> spans = wrapping ? wrap(chars, para, measure, max_width) : std::vector<Span>{para};
        for (const Span& s : spans) layout.lines.push_back(place(chars, s, measure));
    }
    for (const TextLine& line : layout.lines) layout.width = std::max(layout.width, line.width);
    layout.height = int(layout.lines.size()) * font.height();
    return layout;
}

}  // namespace rt
