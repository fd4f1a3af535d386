// The box filter, in exact integer shares.
//
// Along one axis, measured in units of 1/target_side of a source pixel
// (so that a source pixel is target_side units long and a target pixel
// source_side units), target pixel i covers [i * S, (i + 1) * S) and source
// pixel x covers [x * T, (x + 1) * T); the overlap of the two is x's share
// of i. A target pixel's value is the sum of its source pixels, each times
// its column share and its row share, over S_width * S_height.
#include "display/miniature/box_filter.h"

#include <algorithm>
#include <cstdint>

namespace rt::preview {

namespace {

int64_t floor_div(int64_t a, int64_t b) {
    return a / b;  // both not negative here
}

int64_t ceil_div(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

std::vector<BoxFilter::Taps> BoxFilter::taps_of(int source_side, int target_side) {
    const int64_t s = source_side, t = target_side;
    std::vector<Taps> taps(static_cast<size_t>(target_side));
    for (int64_t i = 0; i < t; ++i) {
        const int64_t from = i * s, to = (i + 1) * s;
        Taps& tap = taps[size_t(i)];
        tap.first = int(floor_div(from, t));
        const int64_t last = ceil_div(to, t);  // one past
        for (int64_t x = tap.first; x < last; ++x)
            tap.weights.push_back(uint32_t(std::min(to, (x + 1) * t) - std::max(from, x * t)));
    }
    return taps;
}

BoxFilter::BoxFilter(int source_width, int source_height, int target_width, int target_height)
    : m_source_width(source_width),
      m_source_height(source_height),
      m_columns(taps_of(source_width, target_width)),
      m_rows(taps_of(source_height, target_height)) {}

Rect BoxFilter::target_of(const Rect& changed) const {
    const Rect c = changed.intersect({0, 0, m_source_width, m_source_height});
    if (c.empty()) return {};
    const int64_t tw = int64_t(m_columns.size()), th = int64_t(m_rows.size());
    return {int(floor_div(int64_t(c.left) * tw, m_source_width)), int(floor_div(int64_t(c.top) * th, m_source_height)),
            int(ceil_div(int64_t(c.right) * tw, m_source_width)),
            int(ceil_div(int64_t(c.bottom) * th, m_source_height))};
}

Rect BoxFilter::scale(const Canvas& source, const Rect& changed, Canvas& target) const {
    const Rect area = target_of(changed);
    if (area.empty()) return area;
    const uint64_t total = uint64_t(m_source_width) * uint64_t(m_source_height);
    const size_t n = size_t(area.width());
    // Per target column of the area: the weighted sums of its channels.
    std::vector<uint64_t> sum_r(n), sum_g(n), sum_b(n);
    for (int j = area.top; j < area.bottom; ++j) {
        std::fill(sum_r.begin(), sum_r.end(), 0);
        std::fill(sum_g.begin(), sum_g.end(), 0);
        std::fill(sum_b.begin(), sum_b.end(), 0);
        const Taps& rows = m_rows[size_t(j)];
        for (size_t ky = 0; ky < rows.weights.size(); ++ky) {
            const Pixel* line = source.row(rows.first + int(ky));
            const uint64_t wy = rows.weights[ky];
            for (size_t k = 0; k < n; ++k) {
                const Taps& cols = m_columns[size_t(area.left) + k];
                uint32_t r = 0, g = 0, b = 0;  // at most 255 * 8192
                const Pixel* p = line + cols.first;
                for (size_t kx = 0; kx < cols.weights.size(); ++kx) {
                    const uint32_t w = cols.weights[kx];
                    r += ((p[kx] >> 16) & 0xFF) * w;
                    g += ((p[kx] >> 8) & 0xFF) * w;
                    b += (p[kx] & 0xFF) * w;
                }
                sum_r[k] += r * wy;
                sum_g[k] += g * wy;
                sum_b[k] += b * wy;
            }
        }
        Pixel* out = target.row(j) + area.left;
        for (size_t k = 0; k < n; ++k)
            out[k] = rgb_pixel(uint8_t((sum_r[k] + total / 2) / total), uint8_t((sum_g[k] + total / 2) / total),
                               uint8_t((sum_b[k] + total / 2) / total));
    }
    return area;
}

}  // namespace rt::preview
