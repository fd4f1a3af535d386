/*
 * Keeps the objects behind GDI handles in one table and the device contexts in another. The
 * constructor makes the stock objects and the system colour brushes, which remove() leaves in
 * place. Costly work waits for first use: bitmap_pixels() decodes a resource's picture and font()
 * makes a font object's glyphs. Decoded canvases are shared through a cache keyed by the
 * resource's address, so code that draws into a bitmap must get its canvas from writable_pixels().
 */
#include "gdi/gdi.h"

#include "gdi/dib.h"

#include "gdi/font_engine.h"

#include <cstring>

namespace rt {

namespace {

// The default colour scheme of Windows 3.1, by COLOR_ index; the desktop
// in the period's teal.
constexpr std::array<COLORREF, SYS_COLOR_COUNT> SYS_COLORS = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(0, 128, 128),    // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 232),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
};

// A stock font: the system font is the period's 10-point bold sans-serif,
// the variable-pitch ANSI font its 8-point dialog face.
std::unique_ptr<GdiObject> stock_font(int height, int weight, const char* face) {
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::font;
    o->stock = true;
    // A negative height is a character height in pixels at 96 dots per inch: 8 points give (8 * 96
    // + 36) / 72 = 11, hence -11, and 10 points give -13.
    o->logfont.lfHeight = int16_t(height);
    o->logfont.lfWeight = int16_t(weight);
    o->logfont.lfCharSet = ANSI_CHARSET;
    o->logfont.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // The copy leaves the last byte alone, and logfont starts zeroed, so even a name that is too
    // long ends in a null.
    std::strncpy(o->logfont.lfFaceName, face, sizeof o->logfont.lfFaceName - 1);
    return o;
}

std::unique_ptr<GdiObject> stock_brush(COLORREF color, bool hollow = false) {
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::brush;
    o->stock = true;
    o->color = color;
    o->hollow = hollow;
    return o;
}

std::unique_ptr<GdiObject> stock_pen(COLORREF color, bool null_pen = false) {
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::pen;
    o->stock = true;
    o->color = color;
    o->hollow = null_pen;
    if (null_pen) o->pen_style = PS_NULL;
    return o;
}

}  // namespace

// The two handle ranges do not overlap, and both lie above the small values that brush() reads as
// colour indices. Stock slots not filled below stay 0.
Gdi::Gdi() : m_objects(0x2000, 0x5FFF), m_dcs(0x6000, 0x6FFF), m_stock(SYSTEM_FONT + 1) {
    m_stock[WHITE_BRUSH] = add(stock_brush(RGB(255, 255, 255)));
    m_stock[LTGRAY_BRUSH] = add(stock_brush(RGB(192, 192, 192)));
    m_stock[GRAY_BRUSH] = add(stock_brush(RGB(128, 128, 128)));
    m_stock[DKGRAY_BRUSH] = add(stock_brush(RGB(64, 64, 64)));
    m_stock[BLACK_BRUSH] = add(stock_brush(RGB(0, 0, 0)));
    m_stock[NULL_BRUSH] = add(stock_brush(0, true));
    m_stock[WHITE_PEN] = add(stock_pen(RGB(255, 255, 255)));
    m_stock[BLACK_PEN] = add(stock_pen(RGB(0, 0, 0)));
    m_stock[NULL_PEN] = add(stock_pen(0, true));
    m_stock[ANSI_VAR_FONT] = add(stock_font(-11, FW_NORMAL, "MS Sans Serif"));
    m_stock[SYSTEM_FONT] = add(stock_font(-13, FW_BOLD, "System"));
    for (int i = 0; i < SYS_COLOR_COUNT; ++i)
        m_sys_brushes[size_t(i)] = HBRUSH(add(stock_brush(SYS_COLORS[size_t(i)])));
    m_default_bitmap = make_bitmap(std::make_shared<Canvas>(1, 1, 0));
    // make_bitmap() makes ordinary bitmaps, so the mark is set afterwards; with it remove() keeps
    // this one and live_objects() does not count it.
    object(m_default_bitmap)->stock = true;
}

// Defined here because the header only declares FontEngine, and destroying the unique_ptr to it
// needs the full type.
Gdi::~Gdi() = default;

HGDIOBJ Gdi::add(std::unique_ptr<GdiObject> object) { return HGDIOBJ(m_objects.add(std::move(object))); }

bool Gdi::remove(HGDIOBJ h) {
    GdiObject* o = object(h);
    if (!o) return false;
    if (o->stock) return true;  // deleting a stock object is harmless and does nothing
    if (o->selected_count > 0) return false;
    m_objects.remove(h.value);
    return true;
}

HGDIOBJ Gdi::stock(int index) const {
    if (index < 0 || size_t(index) >= m_stock.size()) return 0;
    return m_stock[size_t(index)];
}

size_t Gdi::live_objects() const {
    size_t n = 0;
    for (const auto& [value, o] : m_objects)
        if (!o->stock) ++n;
    return n;
}

HDC Gdi::add_dc(std::unique_ptr<DeviceContext> dc) { return HDC(m_dcs.add(std::move(dc))); }

std::unique_ptr<DeviceContext> Gdi::remove_dc(HDC h) { return m_dcs.remove(h.value); }

HBITMAP Gdi::make_bitmap(std::shared_ptr<Canvas> pixels) {
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::bitmap;
    // The size has to be read before the pointer is moved into the object; a null canvas is not
    // allowed.
    o->width = pixels->width();
    o->height = pixels->height();
    o->pixels = std::move(pixels);
    return HBITMAP(add(std::move(o)));
}

// A resource already in the cache gives a bitmap that has its canvas at once. Otherwise only the
// layout is read, and the bitmap keeps a view of the DIB, not a copy, for bitmap_pixels() to
// decode later.
HBITMAP Gdi::load_bitmap(std::span<const uint8_t> dib) {
    const auto cached = m_resource_cache.find(dib.data());
    if (cached != m_resource_cache.end()) return make_bitmap(cached->second);
    const std::optional<DibLayout> layout = read_dib_layout(dib);
    if (!layout) return 0;
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::bitmap;
    o->dib = dib;
    o->width = layout->width;
    o->height = layout->height;
    return HBITMAP(add(std::move(o)));
}

Canvas* Gdi::bitmap_pixels(GdiObject& bitmap) {
    if (bitmap.kind != GdiObject::Kind::bitmap) return nullptr;
    if (!bitmap.pixels && !bitmap.dib.empty()) {
        auto it = m_resource_cache.find(bitmap.dib.data());
        if (it == m_resource_cache.end()) {
            // A picture that no bitmap holds any more goes: a program that
            // moves on from one picture to the next keeps one converted.
            std::erase_if(m_resource_cache, [](const auto& entry) { return entry.second.use_count() == 1; });
            // The layout was read when the bitmap was loaded: this decodes.
            std::optional<DecodedDib> decoded = decode_dib(bitmap.dib);
            // A failure is not remembered: the bitmap stays without pixels and the next call
            // decodes again.
            if (!decoded) return nullptr;
            it = m_resource_cache.emplace(bitmap.dib.data(), std::make_shared<Canvas>(std::move(decoded->pixels))).first;
        }
        bitmap.pixels = it->second;
    }
    return bitmap.pixels.get();
}

Canvas* Gdi::writable_pixels(GdiObject& bitmap) {
    if (!bitmap_pixels(bitmap)) return nullptr;
    // The cache's own reference counts too. A lone bitmap whose canvas is cached has a count of 2,
    // so its first write clones; after that the count is 1 and later writes go straight in. A
    // pointer taken from bitmap_pixels() before the clone still means the shared canvas.
    if (bitmap.pixels.use_count() > 1) bitmap.pixels = std::make_shared<Canvas>(bitmap.pixels->clone());
    return bitmap.pixels.get();
}

FontEngine& Gdi::fonts() {
    if (!m_fonts) m_fonts = std::make_unique<FontEngine>();
    return *m_fonts;
}

std::shared_ptr<const Font> Gdi::font(HFONT h) {
    GdiObject* o = object(h);
    if (!o || o->kind != GdiObject::Kind::font) o = object(stock(SYSTEM_FONT));
    // The font is kept in the object, so changing logfont after this has no effect.
    if (!o->font) o->font = fonts().font(o->logfont);
    return o->font;
}

COLORREF Gdi::sys_color(int index) const {
    return index >= 0 && index < SYS_COLOR_COUNT ? SYS_COLORS[size_t(index)] : 0;
}

HBRUSH Gdi::sys_color_brush(int index) const {
    return index >= 0 && index < SYS_COLOR_COUNT ? m_sys_brushes[size_t(index)] : HBRUSH(0);
}

GdiObject* Gdi::brush(HBRUSH h) const {
    // Index plus one is tested before the handle lookup: COLOR_WINDOW is 5, so a value of 6 gives
    // m_sys_brushes[5]. The shift by one leaves 0 free to mean no brush.
    if (h.value >= 1 && h.value <= SYS_COLOR_COUNT) return object(m_sys_brushes[h.value - 1u]);
    GdiObject* o = object(h);
    return o && o->kind == GdiObject::Kind::brush ? o : nullptr;
}

}  // namespace rt
