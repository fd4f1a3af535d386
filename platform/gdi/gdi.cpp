#include "gdi/gdi.h"

namespace rt {

namespace {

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
    return o;
}

}  // namespace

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
    auto font = std::make_unique<GdiObject>();
    font->kind = GdiObject::Kind::font;
    font->stock = true;
    m_stock[SYSTEM_FONT] = add(std::move(font));
    m_default_bitmap = make_bitmap(std::make_shared<Canvas>(1, 1, 0));
    object(m_default_bitmap)->stock = true;
}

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
    o->pixels = std::move(pixels);
    return HBITMAP(add(std::move(o)));
}

Canvas* Gdi::writable_pixels(GdiObject& bitmap) {
    if (!bitmap.pixels) return nullptr;
    if (bitmap.pixels.use_count() > 1) bitmap.pixels = std::make_shared<Canvas>(bitmap.pixels->clone());
    return bitmap.pixels.get();
}

}  // namespace rt
