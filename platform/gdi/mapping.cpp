// The mapping mode of a device context and its API: SetMapMode and the
// window and viewport origins and extents. Every drawing service turns its
// logical coordinates into pixels through Mapping::to_device (by way of the
// context's DrawTarget), so they all share one mapping.
#include "gdi/mapping.h"

#include "gdi/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace rt {

namespace {

// v * num / den rounded to the nearest integer, halves away from zero.
int64_t scale(int64_t v, int num, int den) {
    int64_t n = v * num;
    int64_t d = den;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

// Large extents can put a point a billion pixels away. Such a point is kept
// this far out, beyond any canvas, so that sizes and offsets computed from
// device coordinates cannot overflow.
constexpr int64_t FAR_OUT = 1 << 29;

int kept_near(int64_t v) {
    return int(std::clamp(v, -FAR_OUT, FAR_OUT));
}

// An extent as the 16-bit platform keeps it: 1 to 32767, with its sign.
int extent16(int64_t magnitude, int like) {
    const int m = int(std::clamp<int64_t>(magnitude, 1, 0x7FFF));
    return like < 0 ? -m : m;
}

bool offered(int mode) {
    return mode == MM_TEXT || mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC;
}

}  // namespace

Point Mapping::to_device(Point l) const {
    return {kept_near(scale(int64_t(l.x) - window_org.x, viewport_ext.x, window_ext.x) + viewport_org.x),
            kept_near(scale(int64_t(l.y) - window_org.y, viewport_ext.y, window_ext.y) + viewport_org.y)};
}

Rect Mapping::to_device(const Rect& l) const {
    Point a = to_device(Point{l.left, l.top});
    Point b = to_device(Point{l.right, l.bottom});
    // An axis that runs backwards swaps the edges; a rectangle that is
    // empty in logical terms stays empty.
    if ((viewport_ext.x < 0) != (window_ext.x < 0)) std::swap(a.x, b.x);
    if ((viewport_ext.y < 0) != (window_ext.y < 0)) std::swap(a.y, b.y);
    return {a.x, a.y, b.x, b.y};
}

int Mapping::pen_width(int logical_width) const {
    if (logical_width <= 0) return 1;
    return int(std::clamp<int64_t>(std::abs(scale(logical_width, viewport_ext.x, window_ext.x)), 1, MAX_PEN_WIDTH));
}

bool Mapping::set_mode(int new_mode) {
    if (!offered(new_mode)) return false;
    mode = new_mode;
    if (mode == MM_TEXT) window_ext = viewport_ext = {1, 1};
    if (mode == MM_ISOTROPIC) make_isotropic();
    return true;
}

bool Mapping::set_window_ext(Point ext) {
    if (ext.x == 0 || ext.y == 0) return false;
    if (mode == MM_TEXT) return true;
    window_ext = ext;
    if (mode == MM_ISOTROPIC) make_isotropic();
    return true;
}

bool Mapping::set_viewport_ext(Point ext) {
    if (ext.x == 0 || ext.y == 0) return false;
    if (mode == MM_TEXT) return true;
    viewport_ext = ext;
    if (mode == MM_ISOTROPIC) make_isotropic();
    return true;
}

void Mapping::make_isotropic() {
    // Compare |vx / wx| with |vy / wy| without dividing.
    const int64_t sx = std::abs(int64_t(viewport_ext.x) * window_ext.y);
    const int64_t sy = std::abs(int64_t(viewport_ext.y) * window_ext.x);
    if (sx > sy)
        viewport_ext.x =
            extent16(scale(std::abs(viewport_ext.y), std::abs(window_ext.x), std::abs(window_ext.y)), viewport_ext.x);
    else if (sy > sx)
        viewport_ext.y =
            extent16(scale(std::abs(viewport_ext.x), std::abs(window_ext.y), std::abs(window_ext.x)), viewport_ext.y);
}

DWORD point_dword(Point p) {
    return DWORD(MAKELONG(WORD(int16_t(p.x)), WORD(int16_t(p.y))));
}

}  // namespace rt

using rt::Gdi;

namespace {

// A coordinate pair as the 16-bit platform keeps it.
rt::Point point16(int x, int y) {
    return {int16_t(x), int16_t(y)};
}

}  // namespace

int WINAPI SetMapMode(HDC hdc, int mode) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return 0;
    const int old = dc->mapping.mode;
    return dc->mapping.set_mode(mode) ? old : 0;
}

int WINAPI GetMapMode(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? dc->mapping.mode : 0;
}

DWORD WINAPI SetWindowOrg(HDC hdc, int x, int y) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return 0;
    return rt::point_dword(std::exchange(dc->mapping.window_org, point16(x, y)));
}

DWORD WINAPI SetViewportOrg(HDC hdc, int x, int y) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return 0;
    return rt::point_dword(std::exchange(dc->mapping.viewport_org, point16(x, y)));
}

DWORD WINAPI SetWindowExt(HDC hdc, int x, int y) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return 0;
    const rt::Point old = dc->mapping.window_ext;
    return dc->mapping.set_window_ext(point16(x, y)) ? rt::point_dword(old) : 0;
}

DWORD WINAPI SetViewportExt(HDC hdc, int x, int y) {
    rt::DeviceContext* dc = Gdi::get().dc(hdc);
    if (!dc) return 0;
    const rt::Point old = dc->mapping.viewport_ext;
    return dc->mapping.set_viewport_ext(point16(x, y)) ? rt::point_dword(old) : 0;
}

DWORD WINAPI GetWindowOrg(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? rt::point_dword(dc->mapping.window_org) : 0;
}

DWORD WINAPI GetViewportOrg(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? rt::point_dword(dc->mapping.viewport_org) : 0;
}

DWORD WINAPI GetWindowExt(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? rt::point_dword(dc->mapping.window_ext) : 0;
}

DWORD WINAPI GetViewportExt(HDC hdc) {
    const rt::DeviceContext* dc = Gdi::get().dc(hdc);
    return dc ? rt::point_dword(dc->mapping.viewport_ext) : 0;
}
