#include "display/pixel_blocks.h"

#include <algorithm>
#include <cstring>

namespace rt {

Rect copy_in_blocks(const Canvas& from, const Rect& r, Canvas& to, int n) {
    if (n < 1) return {};
    // The part of the source whose blocks fall on the target at least in
    // part; a block cut by the target's edge is copied as far as it goes.
    Rect a = r.intersect(from.bounds());
    a = a.intersect({0, 0, (to.width() + n - 1) / n, (to.height() + n - 1) / n});
    if (a.empty()) return {};
    const Rect covered = scaled_rect(a, n).intersect(to.bounds());
    const int width = covered.width();
    for (int y = a.top; y < a.bottom; ++y) {
        const Pixel* src = from.row(y) + a.left;
        const int first = y * n;
        const int last = std::min(first + n, covered.bottom);
        Pixel* dst = to.row(first) + covered.left;
        // One row of blocks is made once, then copied to the block's
        // other rows.
        if (n == 1) {
            std::memcpy(dst, src, sizeof(Pixel) * static_cast<size_t>(width));
        } else {
            Pixel* out = dst;
            Pixel* const end = dst + width;
            for (const Pixel* p = src; out < end; ++p) {
                const Pixel v = *p;
                const int run = std::min<std::ptrdiff_t>(n, end - out);
                for (int i = 0; i < run; ++i) out[i] = v;
                out += run;
            }
        }
        for (int row = first + 1; row < last; ++row)
            std::memcpy(to.row(row) + covered.left, dst, sizeof(Pixel) * static_cast<size_t>(width));
    }
    return covered;
}

}  // namespace rt
