// Drawing the Brivel emblem (see emblem.h).
//
// The emblem is a height field lit from the upper left: a torus for the
// ring, a flat disc with a small bevel for the plate, and the letter B as a
// chamfered extrusion of a signed-distance shape. Each pixel is sampled 4 x
// 4 times, shaded to a grey level and dithered to the four greys; the glint
// is drawn on top in palette colours.
#include "artgen/emblem.h"

#include <algorithm>
#include <cmath>

namespace artgen {

namespace {

constexpr float PI = 3.14159265358979f;

struct Vec3 {
    float x, y, z;
};
float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 normalized(Vec3 v) {
    const float n = std::sqrt(dot(v, v));
    return {v.x / n, v.y / n, v.z / n};
}

// Light from the upper left (y grows downwards), and the half vector
// towards a viewer straight in front.
const Vec3 LIGHT = normalized({-0.55f, -0.68f, 0.62f});
const Vec3 HALF = normalized({LIGHT.x, LIGHT.y, LIGHT.z + 1.0f});

// Geometry in emblem units, centred on the emblem.
constexpr float RING_RADIUS = 136.0f;  // centre line of the ring
constexpr float RING_TUBE = 15.0f;     // half thickness of the ring
constexpr float PLATE_RADIUS = 116.0f;
constexpr float PLATE_BEVEL = 3.0f;
constexpr float LETTER_BEVEL = 7.0f;
constexpr float LETTER_RISE = 12.0f;  // height of the letter's face over the plate
constexpr float EMBLEM_EXTENT = RING_RADIUS + RING_TUBE;

enum class Material { none, ring, plate, letter };

// Signed distance to a box with rounded right-hand corners (radius r), from
// x0..x1, y0..y1; negative inside.
float right_rounded_box(float x, float y, float x0, float y0, float x1, float y1, float r) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    const float px = x - cx, py = y - cy;
    const float rr = px > 0 ? r : 0.0f;
    const float qx = std::abs(px) - hx + rr, qy = std::abs(py) - hy + rr;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - rr;
}

// The letter B: a stem and two bowls, the lower one wider, with counters.
float letter_distance(float x, float y) {
    const float stem = right_rounded_box(x, y, -54, -80, -20, 80, 0);
    const float upper = right_rounded_box(x, y, -54, -80, 44, 2, 38);
    const float lower = right_rounded_box(x, y, -54, -4, 56, 80, 40);
    const float upper_counter = right_rounded_box(x, y, -20, -50, 12, -28, 11);
    const float lower_counter = right_rounded_box(x, y, -20, 26, 24, 50, 12);
    const float body = std::min({stem, upper, lower});
    return std::max({body, -upper_counter, -lower_counter});
}

bool ring_at(float x, float y) {
    return std::abs(std::hypot(x, y) - RING_RADIUS) < RING_TUBE;
}

struct Phase {
    float gleam_angle;  // where on the ring the gleam is, radians, clockwise from the right
    float sheen_angle;  // direction of the plate's sheen
};

Phase phase_of(int frame) {
    const float gleam = (225.0f + 120.0f * float(frame)) * PI / 180.0f;
    const float sheen = (-50.0f + 60.0f * float(frame)) * PI / 180.0f;
    return {gleam, sheen};
}

float angle_between(float a, float b) {
    float d = std::fmod(a - b, 2 * PI);
    if (d > PI) d -= 2 * PI;
    if (d < -PI) d += 2 * PI;
    return d;
}

struct Shade {
    float level;
    Material material;
};

// The grey level of the emblem at (x, y), in emblem units.
Shade shade(float x, float y, const Phase& phase) {
    const float d = std::hypot(x, y);
    const float theta = std::atan2(y, x);

    const float t = d - RING_RADIUS;
    if (std::abs(t) < RING_TUBE) {
        const float s = t / RING_TUBE;
        const float c = std::sqrt(std::max(0.0f, 1 - s * s));
        const Vec3 n{s * std::cos(theta), s * std::sin(theta), c};
        const float diffuse = std::max(0.0f, dot(n, LIGHT));
        const float specular = std::pow(std::max(0.0f, dot(n, HALF)), 28.0f);
        const float along = angle_between(theta, phase.gleam_angle);
        const float gleam = 0.55f * std::exp(-along * along / (0.30f * 0.30f)) * c * c;
        return {0.08f + 0.62f * diffuse + 0.55f * specular + gleam, Material::ring};
    }
    if (d >= PLATE_RADIUS) return {0.0f, Material::none};

    const float letter = letter_distance(x, y);
    if (letter < 0) {
        Vec3 n{0, 0, 1};
        if (-letter < LETTER_BEVEL) {
            const float e = 0.4f;
            const float gx = (letter_distance(x + e, y) - letter_distance(x - e, y)) / (2 * e);
            const float gy = (letter_distance(x, y + e) - letter_distance(x, y - e)) / (2 * e);
            const float k = LETTER_RISE / LETTER_BEVEL;
            n = normalized({k * gx, k * gy, 1});
        }
        // The face is light grey; bevels turned to the light go to white,
        // those turned away to dark grey.
        const float lit = dot(n, LIGHT);
        float level = 192.0f / 255.0f;
        if (lit > LIGHT.z)
            level += 0.40f * (lit - LIGHT.z) / (1 - LIGHT.z);
        else
            level -= 0.26f * std::min(1.0f, (LIGHT.z - lit) / LIGHT.z);
        level += 0.25f * std::pow(std::max(0.0f, dot(n, HALF)), 40.0f) * (n.z < 0.99f ? 1.0f : 0.0f);
        return {level, Material::letter};
    }

    // The plate: turned metal, its sheen a bow tie across the centre.
    Vec3 n{0, 0, 1};
    if (d > PLATE_RADIUS - PLATE_BEVEL) n = normalized({std::cos(theta) * 1.2f, std::sin(theta) * 1.2f, 1});
    const float across = std::abs(std::cos(theta - phase.sheen_angle));
    float level = 0.16f + 0.42f * std::pow(across, 5.0f) * std::min(1.0f, d / 30.0f);
    level += 0.45f * (dot(n, LIGHT) - LIGHT.z);
    // Shadows of the letter and of the ring, cast towards the lower right.
    if (letter_distance(x - 6, y - 7) < 0)
        level *= 0.12f;
    else if (ring_at(x - 5, y - 6))
        level *= 0.35f;
    return {level, Material::plate};
}

// The brightness order of the greys, to brighten and never darken.
int rank(uint8_t c) {
    switch (c) {
        case DARK_GREY:
            return 1;
        case LIGHT_GREY:
            return 2;
        case WHITE:
            return 3;
        default:
            return 0;
    }
}

void brighten(Indexed& p, int x, int y, uint8_t c) {
    if (p.inside(x, y) && rank(c) > rank(p.at(x, y))) p.at(x, y) = c;
}

uint8_t ray_colour(float strength) {
    if (strength > 0.55f) return WHITE;
    if (strength > 0.25f) return LIGHT_GREY;
    return DARK_GREY;
}

// A four-pointed star of length `arm`, with shorter diagonal rays.
void draw_glint(Indexed& p, int cx, int cy, int arm, bool prism) {
    for (int i = -arm; i <= arm; ++i) {
        const float strength = 1.0f - float(std::abs(i)) / float(arm + 1);
        const uint8_t c = ray_colour(strength);
        brighten(p, cx + i, cy, c);
        brighten(p, cx, cy + i, c);
        if (std::abs(i) <= arm / 4) {
            const uint8_t side = ray_colour(strength - 0.35f);
            brighten(p, cx + i, cy - 1, side);
            brighten(p, cx + i, cy + 1, side);
            brighten(p, cx - 1, cy + i, side);
            brighten(p, cx + 1, cy + i, side);
        }
    }
    const int diagonal = arm * 2 / 5;
    for (int i = 1; i <= diagonal; ++i) {
        const uint8_t c = ray_colour(0.7f - float(i) / float(diagonal));
        brighten(p, cx + i, cy + i, c);
        brighten(p, cx - i, cy - i, c);
        brighten(p, cx + i, cy - i, c);
        brighten(p, cx - i, cy + i, c);
    }
    if (!prism) return;
    // The ray tips split the light: magenta and deep magenta on the
    // horizontal rays, green on the vertical ones.
    for (int side : {-1, 1}) {
        p.at(cx + side * (arm + 1), cy) = MAGENTA;
        p.at(cx + side * (arm + 2), cy) = DARK_MAGENTA;
        p.at(cx, cy + side * (arm + 1)) = MAGENTA;
        p.at(cx, cy + side * (arm + 2)) = DARK_GREEN;
    }
}

// Renders the emblem into `p` with its centre at (cx, cy) and `scale`
// pixels per emblem unit; returns the coverage of each pixel.
std::vector<float> render(Indexed& p, float cx, float cy, float scale, const Phase& phase, int samples,
                          std::vector<float>* levels) {
    std::vector<float> coverage(p.pixels.size(), 0.0f);
    if (levels) levels->assign(p.pixels.size(), 0.0f);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            float sum = 0, covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const float px = (float(x) + (float(sx) + 0.5f) / float(samples) - cx) / scale;
                    const float py = (float(y) + (float(sy) + 0.5f) / float(samples) - cy) / scale;
                    if (std::hypot(px, py) > EMBLEM_EXTENT + 1) continue;
                    const Shade s = shade(px, py, phase);
                    if (s.material == Material::none) continue;
                    sum += std::clamp(s.level, 0.0f, 1.0f);
                    covered += 1;
                }
            }
            const float n = float(samples * samples);
            const size_t i = size_t(y) * size_t(p.width) + size_t(x);
            coverage[i] = covered / n;
            if (levels) (*levels)[i] = sum / n;
            p.at(x, y) = covered > 0 ? dither_grey(sum / n, x, y) : uint8_t(BLACK);
        }
    }
    return coverage;
}

// Frame geometry: the emblem sits right of centre, leaving the left side
// free for the title's banner.
constexpr float EMBLEM_X = 198.5f, EMBLEM_Y = 180.5f;

// A 5 x 7 bold capital alphabet for the banner, just the letters it needs.
struct Glyph {
    char letter;
    const char* rows[7];
};
constexpr Glyph GLYPHS[] = {
    {'B', {"1111.", "1...1", "1...1", "1111.", "1...1", "1...1", "1111."}},
    {'R', {"1111.", "1...1", "1...1", "1111.", "1.1..", "1..1.", "1...1"}},
    {'I', {"11111", "..1..", "..1..", "..1..", "..1..", "..1..", "11111"}},
    {'V', {"1...1", "1...1", "1...1", "1...1", ".1.1.", ".1.1.", "..1.."}},
    {'E', {"11111", "1....", "1....", "1111.", "1....", "1....", "11111"}},
    {'L', {"1....", "1....", "1....", "1....", "1....", "1....", "11111"}},
};

const Glyph& glyph(char c) {
    for (const Glyph& g : GLYPHS)
        if (g.letter == c) return g;
    return GLYPHS[0];
}

}  // namespace

Indexed draw_frame(int frame) {
    Indexed p(FRAME_WIDTH, FRAME_HEIGHT);
    const Phase phase = phase_of(frame);
    render(p, EMBLEM_X, EMBLEM_Y, 1.0f, phase, 4, nullptr);
    // The glint sits on the ring's outer shoulder, so that its rays reach
    // out over the black.
    const float glint_radius = RING_RADIUS + 0.6f * RING_TUBE;
    const int gx = int(std::lround(EMBLEM_X + glint_radius * std::cos(phase.gleam_angle)));
    const int gy = int(std::lround(EMBLEM_Y + glint_radius * std::sin(phase.gleam_angle)));
    draw_glint(p, gx, gy, 18, frame != 0);
    // The black margin, whatever the drawing did.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (x < MARGIN || y < MARGIN || x >= p.width - MARGIN || y >= p.height - MARGIN) p.at(x, y) = BLACK;
    return p;
}

Indexed draw_title(const Indexed& frame0) {
    Indexed p = frame0;
    // A red banner hanging down the left side, swallow-tailed, with the
    // name cut out of it in the picture's own black.
    const int left = 10, right = 38, top = 177, bottom = BANNER_BOTTOM;
    const float middle = float(left + right) / 2.0f;
    const int notch = 11;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const int into_tail = y - (bottom - notch);
            if (into_tail > 0 && std::abs(float(x) - middle) < float(into_tail) * 1.3f) continue;
            p.at(x, y) = RED;
        }
    }
    const char* name = "BRIVEL";
    const int scale = 3, glyph_left = left + 7, glyph_top = top + 6, pitch = 7 * scale + 4;
    for (int i = 0; name[i]; ++i) {
        const Glyph& g = glyph(name[i]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g.rows[row][col] == '1')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const int x = glyph_left + col * scale + dx, y = glyph_top + i * pitch + row * scale + dy;
                            p.at(x, y) = frame0.at(x, y);
                        }
    }
    return p;
}

Indexed stack_frames(const std::vector<Indexed>& frames) {
    Indexed sheet(FRAME_WIDTH, FRAME_HEIGHT * int(frames.size()));
    for (size_t k = 0; k < frames.size(); ++k)
        for (int y = 0; y < FRAME_HEIGHT; ++y)
            for (int x = 0; x < FRAME_WIDTH; ++x) sheet.at(x, int(k) * FRAME_HEIGHT + y) = frames[k].at(x, y);
    return sheet;
}

Icon draw_icon() {
    // At 32 x 32 the emblem is drawn plainly: a shaded ring, a black disc
    // and a hand-set red B with a white edge to the light and a dark red
    // edge away from it.
    static constexpr const char* LETTER[] = {
        "RRRRRRRRRR...", "RRRRRRRRRRR..", "RRRR....RRRR.", "RRRR.....RRR.", "RRRR.....RRR.", "RRRR....RRRR.",
        "RRRRRRRRRRR..", "RRRRRRRRRRR..", "RRRRRRRRRRRR.", "RRRR.....RRRR", "RRRR......RRR", "RRRR......RRR",
        "RRRR......RRR", "RRRR.....RRRR", "RRRRRRRRRRRR.", "RRRRRRRRRRR..",
    };
    constexpr int LETTER_LEFT = 10, LETTER_TOP = 8, LETTER_ROWS = 16, LETTER_COLS = 13;
    constexpr float CENTRE = 16.0f, INNER = 12.4f, OUTER = 15.8f;

    Icon icon{Indexed(32, 32), std::vector<bool>(32 * 32, true)};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            int ring = 0, disc = 0;
            for (int s = 0; s < 16; ++s) {
                const float d = std::hypot(float(x) + (float(s % 4) + 0.5f) / 4 - CENTRE,
                                           float(y) + (float(s / 4) + 0.5f) / 4 - CENTRE);
                if (d < INNER)
                    ++disc;
                else if (d < OUTER)
                    ++ring;
            }
            if (ring + disc < 8) continue;
            icon.transparent[size_t(y) * 32 + size_t(x)] = false;
            if (ring < disc) continue;  // the disc stays black
            const float dx = float(x) + 0.5f - CENTRE, dy = float(y) + 0.5f - CENTRE;
            const float d = std::hypot(dx, dy);
            const float t = std::clamp((d - (INNER + OUTER) / 2) / ((OUTER - INNER) / 2), -1.0f, 1.0f);
            const Vec3 n{t * dx / d, t * dy / d, std::sqrt(1 - t * t)};
            const float level =
                0.15f + 0.75f * std::max(0.0f, dot(n, LIGHT)) + 0.5f * std::pow(std::max(0.0f, dot(n, HALF)), 20.0f);
            icon.picture.at(x, y) = level > 0.9f   ? uint8_t(WHITE)
                                    : level > 0.6f ? uint8_t(LIGHT_GREY)
                                                   : uint8_t(DARK_GREY);
        }
    }
    auto in_letter = [&](int col, int row) {
        return col >= 0 && row >= 0 && col < LETTER_COLS && row < LETTER_ROWS && LETTER[row][col] == 'R';
    };
    for (int row = 0; row < LETTER_ROWS; ++row) {
        for (int col = 0; col < LETTER_COLS; ++col) {
            if (!in_letter(col, row)) continue;
            uint8_t c = RED;
            if (!in_letter(col + 1, row) || !in_letter(col, row + 1)) c = DARK_RED;
            if (!in_letter(col - 1, row) || !in_letter(col, row - 1)) c = WHITE;
            icon.picture.at(LETTER_LEFT + col, LETTER_TOP + row) = c;
        }
    }
    return icon;
}

}  // namespace artgen
