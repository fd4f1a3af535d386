// The GDI text API: font objects, the text colours and background mode of
// a device context, and drawing and measuring text in its font.
//
// Text is drawn one bit a pixel: glyph pixels in the text colour and, when
// the background mode is OPAQUE, the characters' cells in the background
// colour first; nothing else is touched, so text never brings in a colour
// of its own. A text's cell starts at the point given and is the font's
// height high.
#include "gdi/draw_target.h"
#include "gdi/font_layout.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

using rt::Gdi;

namespace {

// SetTextColor and SetBkColor store only the low 24 bits, so this can never be mistaken for a
// colour they stored.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A context's text settings in canvas pixel form, read once per call so that each line of a text
// is drawn alike.
struct Ink {
    rt::Pixel text = 0;
    rt::Pixel back = 0;
    bool opaque = false;
};

// A COLORREF has red in its low byte, the canvas has it in bits 16 to 23, so both colours go
// through to_pixel.
Ink ink_of(const rt::DeviceContext& dc) {
    return {rt::Gdi::to_pixel(dc.text_color), rt::Gdi::to_pixel(dc.bk_color), dc.bk_mode == OPAQUE};
}

// A negative count means the text ends at its NUL. Only DrawText passes one on; TextOut and
// GetTextExtent raise it to 0 first, which gives an empty text.
std::string_view text_of(LPCSTR s, int cb) {
    if (!s || cb == 0) return {};
    return cb < 0 ? std::string_view(s) : std::string_view(s, size_t(cb));
}

// Draws one line of laid-out characters with its cell's top-left at `at`
// (canvas coordinates); returns the rectangle it touched.
rt::Rect draw_line(rt::Canvas& canvas, const rt::Font& font, const rt::TextLine& line, rt::Point at, const Ink& ink,
                   const rt::Rect& clip) {
    // The cell counts as touched even when no background is filled.
    const rt::Rect cell{at.x, at.y, at.x + line.width, at.y + font.height()};
    rt::Rect touched = cell;
    if (ink.opaque) canvas.fill(cell, ink.back, clip);
    const int thick = font.line_thickness();
    for (const rt::LaidChar& ch : line.chars) {
        const int x = at.x + ch.x;
        if (ch.drawn) {
            const rt::Glyph& g = font.glyph(ch.c);
            // Glyphs hang from the baseline, at.y + ascent: with at.y 10, ascent 12 and g.top 9
            // the bitmap's first row is 13.
            const rt::Point p{x + g.left, at.y + font.ascent() - g.top};
            canvas.fill_mask(g.bits.data(), g.width, g.height, g.width, p, ink.text, clip);
            // A glyph may reach outside its cell, so its own box is added.
            touched = touched.unite({p.x, p.y, p.x + g.width, p.y + g.height});
        }
        // Independent of `drawn`: the mark is a line as wide as the character's advance.
        if (ch.marked) {
            const int y = at.y + font.underline_row();
            canvas.fill({x, y, x + ch.advance, y + thick}, ink.text, clip);
        }
    }
    // Unlike a mark, this runs the whole width of the line.
    if (font.underlined()) {
        const int y = at.y + font.underline_row();
        canvas.fill({cell.left, y, cell.right, y + thick}, ink.text, clip);
    }
    if (font.struck_out()) {
        const int y = at.y + font.strikeout_row();
        canvas.fill({cell.left, y, cell.right, y + thick}, ink.text, clip);
    }
    // Not yet cut to `clip`; DrawText does that itself.
    return touched;
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536.
int16_t clamp16(int v) {
    return int16_t(std::clamp(v, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
}

}  // namespace

// Clamping matters most for the height, whose sign chooses between cell height and character
// height: a wrapped value would change its meaning.
HFONT WINAPI CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                        BYTE strikeout, BYTE charset, BYTE out_precision, BYTE clip_precision, BYTE quality,
                        BYTE pitch_and_family, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = clamp16(height);
    lf.lfWidth = clamp16(width);
    lf.lfEscapement = clamp16(escapement);
    lf.lfOrientation = clamp16(orientation);
    lf.lfWeight = clamp16(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeout;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = out_precision;
    lf.lfClipPrecision = clip_precision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitch_and_family;
    // Copies at most 31 characters; the zeroed record supplies the terminator.
    if (face) std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirect(&lf);
}

// Keeps a copy of the record, so the caller's may go once this returns.
HFONT WINAPI CreateFontIndirect(const LOGFONT FAR* lf) {
    if (!lf) return 0;
    auto o = std::make_unique<rt::GdiObject>();
    o->kind = rt::GdiObject::Kind::font;
    o->logfont = *lf;
    // The caller's array may be full, with no terminator.
    o->logfont.lfFaceName[sizeof o->logfont.lfFaceName - 1] = '\0';
    return HFONT(Gdi::get().add(std::move(o)));
}

BOOL WINAPI GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
    Gdi& gdi = Gdi::get();
    const rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc || !tm) return FALSE;
    *tm = gdi.font(dc->font)->metrics();
    return TRUE;
}

// Width in the low word, height in the high word: 50 by 16 gives 0x00100032. An empty text still
// reports the height.
DWORD WINAPI GetTextExtent(HDC hdc, LPCSTR s, int cb) {
    Gdi& gdi = Gdi::get();
    const rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc) return 0;
    const auto font = gdi.font(dc->font);
    return DWORD(MAKELONG(font->width(text_of(s, std::max(cb, 0))), font->height()));
}

// Lays the text out itself, without layout_text: each byte is one drawn, unmarked character on a
// single line, line breaks and tabs included.
BOOL WINAPI TextOut(HDC hdc, int x, int y, LPCSTR s, int cb) {
    Gdi& gdi = Gdi::get();
    const rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc) return FALSE;
    const auto font = gdi.font(dc->font);
    const Ink ink = ink_of(*dc);
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return FALSE;
    rt::TextLine line;
    for (char c : text_of(s, std::max(cb, 0))) {
        // Where char is signed, 0xE9 would otherwise reach the font as -23.
        const auto byte = static_cast<unsigned char>(c);
        // The width so far is the character's x: advances 5, 6 and 7 give x 0, 5 and 11, and a
        // width of 18.
        line.chars.push_back({byte, line.width, font->advance(byte), false, true});
        line.width += font->advance(byte);
    }
    const rt::Rect touched = draw_line(*t->canvas, *font, line, t->to_canvas(x, y), ink, t->clip);
    rt::target_changed(gdi, *t, touched);
    return TRUE;
}

// The layout is made first, from the rectangle's width, and serves both measuring and drawing.
int WINAPI DrawText(HDC hdc, LPCSTR s, int cb, LPRECT rc, UINT format) {
    Gdi& gdi = Gdi::get();
    const rt::DeviceContext* dc = gdi.dc(hdc);
    if (!dc || !rc) return 0;
    const auto font = gdi.font(dc->font);
    const rt::TextLayout layout = rt::layout_text(*font, text_of(s, cb), rc->right - rc->left, format);
    // Only measures: left and top stay, and it returns before a target is resolved, so nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        rc->right = clamp16(rc->left + layout.width);
        rc->bottom = clamp16(rc->top + layout.height);
        // Capped first, since a height above 32767 would turn negative in the cast.
        return int16_t(std::min(layout.height, 0x7FFF));
    }
    const Ink ink = ink_of(*dc);
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return 0;
    const rt::Rect box = t->to_canvas(*rc);
    // DT_NOCLIP lifts only the limit of the rectangle; the target's own clip still holds.
    const rt::Rect clip = (format & DT_NOCLIP) ? t->clip : t->clip.intersect(box);
    int y = box.top;
    // Vertical alignment needs DT_SINGLELINE; other text starts at the top. Centring 16 rows in a
    // box with top 10 and height 40 gives y 22; a text taller than the box starts above it.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = box.top + (box.height() - layout.height) / 2;
        else if (format & DT_BOTTOM)
            y = box.bottom - layout.height;
    }
    rt::Rect touched;
    for (const rt::TextLine& line : layout.lines) {
        // Each line is aligned by its own width: 30 pixels centred in a box with left 20 and width
        // 100 start at 55. DT_CENTER wins over DT_RIGHT.
        int x = box.left;
        if (format & DT_CENTER)
            x = box.left + (box.width() - line.width) / 2;
        else if (format & DT_RIGHT)
            x = box.right - line.width;
        touched = touched.unite(draw_line(*t->canvas, *font, line, {x, y}, ink, clip));
        y += font->height();
    }
    // Reports only what the clip let through.
    if (!touched.empty()) rt::target_changed(gdi, *t, touched.intersect(clip));
    // The full layout height, even when part of it was clipped away.
    return int16_t(std::min(layout.height, 0x7FFF));
}

// Returns the previous colour, so a caller can put it back later.
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->text_color, color & 0xFFFFFF);
}

COLORREF WINAPI GetTextColor(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? dc->text_color : CLR_INVALID;
}

// The colour shows in text only while the mode is OPAQUE, as draw_line otherwise leaves the cell
// unfilled.
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->bk_color, color & 0xFFFFFF);
}

COLORREF WINAPI GetBkColor(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? dc->bk_color : CLR_INVALID;
}

// Returns the previous mode. 0 can signal failure because the two accepted modes are 1 and 2; a
// refused mode changes nothing.
int WINAPI SetBkMode(HDC hdc, int mode) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->bk_mode, mode);
}

int WINAPI GetBkMode(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? dc->bk_mode : 0;
}
