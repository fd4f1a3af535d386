#include "user/icons.h"

#include "gdi/dib.h"
#include "gdi/draw_target.h"
#include "user/user.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

constexpr int SIDE = 32;

void disc(IconImage& img, float cx, float cy, float r, Pixel p) {
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= r * r) {
                img.pixels.set(x, y, p);
                img.mask[size_t(y * SIDE + x)] = 0;
            }
        }
}

void box(IconImage& img, int l, int t, int r, int b, Pixel p) {
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) {
            img.pixels.set(x, y, p);
            img.mask[size_t(y * SIDE + x)] = 0;
        }
}

// The stop sign's octagon: pixels at least `inset` from every edge, the
// straight ones and the corners' diagonals alike (a diagonal step counts
// as the square root of two).
bool in_octagon(int x, int y, int inset) {
    constexpr int CUT = 9;  // the corners cut off: sides of 14 and diagonals of 9 pixels
    const int u = std::min(x, SIDE - 1 - x), v = std::min(y, SIDE - 1 - y);
    return u >= inset && v >= inset && u + v >= CUT + int(std::ceil(inset * 1.4142f));
}

// Block letters of five by seven pixels, '#' for ink, so that the word on
// the stop sign stays legible at 32 by 32.
using Glyph = const char* [7];
constexpr Glyph STOP[] = {
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."},
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."},
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."},
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."},
};

void letters(IconImage& img, const Glyph* glyphs, int count, int left, int top, Pixel p) {
    for (int g = 0; g < count; ++g)
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyphs[g][row][col] == '#')
                    box(img, left + g * 6 + col, top + row, left + g * 6 + col + 1, top + row + 1, p);
}

}  // namespace

std::unique_ptr<IconImage> make_system_image(WORD id) {
    auto img = std::make_unique<IconImage>();
    img->pixels = Canvas(SIDE, SIDE, 0);
    img->mask.assign(SIDE * SIDE, 1);
    const Pixel black = 0, white = 0xFFFFFF, red = rgb_pixel(255, 0, 0), yellow = rgb_pixel(255, 255, 0),
                blue = rgb_pixel(0, 0, 255);
    switch (id) {
        case 32513:  // the stop sign: a red octagon, a white ring inside its edge, "STOP" in white
            for (int y = 0; y < SIDE; ++y)
                for (int x = 0; x < SIDE; ++x)
                    if (in_octagon(x, y, 0))
                        box(*img, x, y, x + 1, y + 1, in_octagon(x, y, 1) && !in_octagon(x, y, 2) ? white : red);
            letters(*img, STOP, 4, 4, 12, white);
            break;
        case 32514:  // the question mark
        case 32516:  // the information mark
            disc(*img, 16, 16, 15, black);
            disc(*img, 16, 16, 14, white);
            box(*img, 14, 13, 18, 25, blue);
            box(*img, 14, 7, 18, 11, blue);
            break;
        case 32515:  // the exclamation sign: a round yellow sign in a black edge, a bold black "!"
            disc(*img, 16, 16, 15, black);
            disc(*img, 16, 16, 14, yellow);
            box(*img, 14, 6, 18, 20, black);
            box(*img, 14, 22, 18, 26, black);
            break;
        case 32512:  // the application image, and the arrow cursor
        default:
            if (id == 32512) {
                img->cursor = true;
                for (int y = 0; y < 17; ++y)
                    for (int x = 0; x <= y && x < 12; ++x) {
                        const bool edge = x == 0 || x == y || y == 16 || x == 11;
                        img->pixels.set(x, y, edge ? black : white);
                        img->mask[size_t(y * SIDE + x)] = 0;
                    }
            } else {
                box(*img, 2, 2, 30, 30, black);
                box(*img, 3, 3, 29, 29, white);
                box(*img, 3, 3, 29, 8, blue);
            }
            break;
    }
    return img;
}

}  // namespace rt

using rt::User;

namespace {

HICON system_image(User& rt, LPCSTR name) {
    if (!IS_INTRESOURCE(name)) return 0;
    const WORD id = WORD(reinterpret_cast<uintptr_t>(name));
    if (id < 32512 || id > 32516) return 0;
    auto& system = rt.icons().system();
    auto it = system.find(id);
    if (it != system.end()) return it->second;
    HICON h = rt.icons().add(rt::make_system_image(id));
    system.emplace(id, h);
    return h;
}

// The best image of an icon group: 32 x 32, then the most colours.
const rt::Resource* pick_icon(User& rt, const rt::Resource& group) {
    const auto& d = group.data;
    if (d.size() < 6) return nullptr;
    const int count = d[4] | (d[5] << 8);
    const rt::Resource* best = nullptr;
    int best_score = -1;
    for (int i = 0; i < count; ++i) {
        const size_t e = 6 + size_t(i) * 14;
        if (e + 14 > d.size()) break;
        const int w = d[e] ? d[e] : 256, colours = d[e + 2], bits = d[e + 6] | (d[e + 7] << 8);
        const WORD id = WORD(d[e + 12] | (d[e + 13] << 8));
        const int score = (w == 32 ? 1000 : 0) + std::max(bits, colours > 0 ? 4 : 8);
        const rt::Resource* image = rt.module().find(3, MAKEINTRESOURCE(id));
        if (image && score > best_score) best = image, best_score = score;
    }
    return best;
}

}  // namespace

HICON WINAPI LoadIcon(HINSTANCE inst, LPCSTR name) {
    User& rt = User::get();
    if (!inst) return system_image(rt, name);
    if (inst != rt.module().instance()) return 0;
    const rt::Resource* group = rt.module().find(14, name);
    if (!group) return 0;
    auto& loaded = rt.icons().loaded();
    if (auto it = loaded.find(group->data.data()); it != loaded.end()) return it->second;
    const rt::Resource* image = pick_icon(rt, *group);
    if (!image) return 0;
    auto dib = rt::decode_dib(image->data, true);
    if (!dib) return 0;
    auto icon = std::make_unique<rt::IconImage>();
    icon->pixels = std::move(dib->pixels);
    icon->mask = std::move(dib->mask);
    HICON h = rt.icons().add(std::move(icon));
    loaded.emplace(group->data.data(), h);
    return h;
}

HCURSOR WINAPI LoadCursor(HINSTANCE inst, LPCSTR name) {
    if (inst) return 0;  // the program carries no cursors of its own
    return system_image(User::get(), name);
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON icon) {
    rt::Gdi& gdi = rt::Gdi::get();
    const rt::IconImage* image = User::get().icons().find(icon);
    if (!image) return FALSE;
    auto t = rt::resolve_target(gdi, hdc, true);
    if (!t) return FALSE;
    const rt::Canvas& pixels = image->pixels;
    if (image->mask.size() < size_t(pixels.width()) * size_t(pixels.height())) return FALSE;
    const rt::Point at = t->to_canvas(x, y);
    t->canvas->copy_masked(pixels, image->mask.data(), at, t->clip);
    rt::target_changed(gdi, *t, {at.x, at.y, at.x + pixels.width(), at.y + pixels.height()});
    return TRUE;
}
