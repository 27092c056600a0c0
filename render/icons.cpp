#include "render/icons.hpp"

#include "engine/math.hpp"

#include <algorithm>
#include <cmath>

namespace render {

// ---- The art --------------------------------------------------------------------------------------
// Signed distances in the unit box (-1..1, y up), negative inside, numbered as iconNames() lists
// the icons (from 1). The renderer bakes them into a distance atlas (bakeIcon) and draws them as
// it draws glyphs.

namespace {

using V = lv::Vec2;
using lv::clamp;
using lv::dot;

float length(V a) { return a.length(); }
float sign(float x) { return x > 0 ? 1.f : x < 0 ? -1.f : 0.f; }
V vabs(V a) { return {std::abs(a.x), std::abs(a.y)}; }
V vmin(V a, V b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
V vmax(V a, float s) { return {std::max(a.x, s), std::max(a.y, s)}; }

float roundBox(V p, V b, float r) {
    r = std::min(r, std::min(b.x, b.y));
    const V q = vabs(p) - b + V{r, r};
    return length(vmax(q, 0.f)) + std::min(std::max(q.x, q.y), 0.f) - r;
}
float segment(V p, V a, V b) {
    const V pa = p - a, ba = b - a;
    const float h = clamp(dot(pa, ba) / dot(ba, ba), 0.f, 1.f);
    return length(pa - ba * h);
}
float triangle(V p, V a, V b, V c) {
    const V e0 = b - a, e1 = c - b, e2 = a - c;
    const V v0 = p - a, v1 = p - b, v2 = p - c;
    const V pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.f, 1.f);
    const V pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.f, 1.f);
    const V pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.f, 1.f);
    const float s = sign(e0.x * e2.y - e0.y * e2.x);
    const V d = vmin(vmin(V{dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)},
                          V{dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x)}),
                     V{dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)});
    return -std::sqrt(d.x) * sign(d.y);
}
float star(V p, float r, float inner) {
    // Five points, one straight up; `inner` is the inner radius as a fraction of r.
    constexpr V k1{0.809016994f, -0.587785252f};
    constexpr V k2{-k1.x, k1.y};
    p.x = std::abs(p.x);
    p = p - k1 * (2.f * std::max(dot(k1, p), 0.f));
    p = p - k2 * (2.f * std::max(dot(k2, p), 0.f));
    p.x = std::abs(p.x);
    p.y -= r;
    const V ba = V{-k1.y, k1.x} * inner - V{0.f, 1.f};
    const float h = clamp(dot(p, ba) / dot(ba, ba), 0.f, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
// A segment from a to b whose half-width runs from ra to rb.
float taper(V p, V a, V b, float ra, float rb) {
    const V pa = p - a, ba = b - a;
    const float h = clamp(dot(pa, ba) / dot(ba, ba), 0.f, 1.f);
    return length(pa - ba * h) - lv::lerp(ra, rb, h);
}
// A trapezoid about the origin: half-width r1 at y = -he, r2 at y = he.
float trapezoid(V p, float r1, float r2, float he) {
    const V k1{r2, he};
    const V k2{r2 - r1, 2.f * he};
    p.x = std::abs(p.x);
    const V ca{p.x - std::min(p.x, p.y < 0.f ? r1 : r2), std::abs(p.y) - he};
    const V cb = p - k1 + k2 * clamp(dot(k1 - p, k2) / dot(k2, k2), 0.f, 1.f);
    const float s = (cb.x < 0.f && ca.y < 0.f) ? -1.f : 1.f;
    return s * std::sqrt(std::min(dot(ca, ca), dot(cb, cb)));
}
// A heart with its point at the bottom, spanning about -1..1; positive outside.
float heart(V p) {
    constexpr float s = 0.6f;
    const V q = V{std::abs(p.x), p.y + 0.92f} * s;
    float d;
    if (q.y + q.x > 1.f) {
        d = length(q - V{0.25f, 0.75f}) - 0.35355339f;
    } else {
        const V a = q - V{0.f, 1.f};
        const V b = q - V{1.f, 1.f} * (0.5f * std::max(q.x + q.y, 0.f));
        d = std::sqrt(std::min(dot(a, a), dot(b, b))) * sign(q.x - q.y);
    }
    return d / s;
}
// An arc of radius r about the origin, symmetric about the direction `dir` (unit), reaching
// `half` radians to either side; `sc` is (sin, cos) of `half`. Distance to its centre line.
float arc(V p, V dir, V sc, float r) {
    p = V{dir.y * p.x - dir.x * p.y, dir.x * p.x + dir.y * p.y}; // dir becomes +y
    p.x = std::abs(p.x);
    return (sc.y * p.x > sc.x * p.y) ? length(p - sc * r) : std::abs(length(p) - r);
}
V rotate(V p, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y};
}
V rotate90(V p, int turns) {
    for (int i = 0; i < turns; ++i) p = V{-p.y, p.x};
    return p;
}
float snapped(float x, float step) { return x - clamp(std::floor(x / step + 0.5f), -1.f, 1.f) * step; }

} // namespace

float iconDistance(int id, float px, float py) {
    const V p{px, py};
    constexpr float w = 0.14f; // stroke half-width
    if (id == 1) return std::min(roundBox(p, {0.8f, w}, w), roundBox(p, {w, 0.8f}, w)); // plus
    if (id == 2) return roundBox(p, {0.8f, w}, w);                                     // minus
    if (id == 3) {                                                                     // close
        const V q = V{p.x + p.y, p.x - p.y} * 0.70710678f;
        return std::min(roundBox(q, {0.85f, w}, w), roundBox(q, {w, 0.85f}, w));
    }
    if (id == 4)                                                                       // check
        return std::min(segment(p, {-0.7f, 0.f}, {-0.2f, -0.5f}), segment(p, {-0.2f, -0.5f}, {0.75f, 0.55f})) - w;
    if (id >= 5 && id <= 8) {                                                          // arrows
        const V q = rotate90(p, id - 5);
        return std::min(segment(q, {-0.75f, 0.f}, {0.7f, 0.f}),
                        std::min(segment(q, {0.75f, 0.f}, {0.2f, 0.55f}), segment(q, {0.75f, 0.f}, {0.2f, -0.55f}))) - w;
    }
    if (id >= 9 && id <= 12) {                                                         // chevrons
        const V q = rotate90(p, id - 9);
        return std::min(segment(q, {0.3f, 0.f}, {-0.25f, 0.6f}), segment(q, {0.3f, 0.f}, {-0.25f, -0.6f})) - w;
    }
    if (id == 13) return triangle(p, {-0.55f, 0.75f}, {-0.55f, -0.75f}, {0.8f, 0.f}) - 0.04f; // play
    if (id == 14)                                                                      // pause
        return std::min(roundBox(p - V{-0.35f, 0.f}, {0.18f, 0.75f}, 0.05f), roundBox(p - V{0.35f, 0.f}, {0.18f, 0.75f}, 0.05f));
    if (id == 15) return roundBox({p.x, snapped(p.y, 0.55f)}, {0.8f, 0.1f}, 0.1f);       // menu
    if (id == 16) return length(p) - 0.9f;                                             // disc
    if (id == 17) return std::abs(length(p) - 0.8f) - 0.12f;                           // ring
    if (id == 18) return star(p + V{0.f, 0.08f}, 0.95f, 0.42f);                        // star
    if (id == 19) return std::abs(star(p + V{0.f, 0.08f}, 0.88f, 0.42f)) - 0.08f;      // star outline
    if (id == 20) return heart(p);                                                     // heart
    if (id == 21) {                                                                    // info
        const float ring = std::abs(length(p) - 0.85f) - 0.1f;
        const float dot_ = length(p - V{0.f, 0.42f}) - 0.13f;
        const float bar = roundBox(p - V{0.f, -0.18f}, {0.1f, 0.33f}, 0.05f);
        return std::min(ring, std::min(dot_, bar));
    }
    if (id == 22) {                                                                    // eye
        const float lens = std::max(length(p - V{0.f, -0.75f}) - 1.15f, length(p - V{0.f, 0.75f}) - 1.15f);
        return std::min(std::abs(lens) - 0.1f, length(p) - 0.28f);
    }
    if (id == 23) {                                                                    // three sliders
        const V q{p.x, snapped(p.y, 0.6f)};
        const float k = std::floor(p.y / 0.6f + 0.5f);
        const float knob = length(q - V{k * 0.35f, 0.f}) - 0.17f;
        return std::min(roundBox(q, {0.8f, 0.05f}, 0.05f), knob);
    }
    if (id == 24) {                                                                    // muscle
        // An eyeball seen from the side, the cornea bulging to the left; a strap of muscle leaves
        // its top and another its bottom, tapering back to a common point behind, the nerve
        // running between them.
        const V c{-0.2f, 0.f};
        const float globe = std::abs(length(p - c) - 0.5f) - 0.1f;
        const float cornea = arc(p - V{-0.5f, 0.f}, {-1.f, 0.f}, {0.819f, 0.574f}, 0.3f) - 0.1f;
        const V q{p.x, std::abs(p.y)};
        const float strap = taper(q, {-0.06f, 0.48f}, {0.92f, 0.17f}, 0.12f, 0.07f);
        const float nerve = segment(p, {0.3f, 0.f}, {0.64f, 0.f}) - 0.09f;
        return std::min(std::min(globe, cornea), std::min(strap, nerve));
    }
    if (id == 25) {                                                                    // flashlight
        // A pen torch from the lower left pointing up to the right, three rays from its lamp.
        const V q = rotate(p + V{0.06f, 0.06f}, -0.785398f);
        const float body = roundBox(q - V{-0.55f, 0.f}, {0.5f, 0.16f}, 0.12f);
        const float head = trapezoid({q.y, q.x - 0.17f}, 0.16f, 0.3f, 0.16f) - 0.03f;
        float rays = 1e9f;
        for (int i = -1; i <= 1; ++i) {
            const V d{std::cos(float(i) * 0.65f), std::sin(float(i) * 0.65f)};
            rays = std::min(rays, segment(q - V{0.28f, 0.f}, d * 0.3f, d * 0.68f));
        }
        return std::min(std::min(body, head), rays - 0.1f);
    }
    if (id == 26) {                                                                    // blink: a closed eye
        const V c{0.f, 1.01f};
        const float lid = arc(p - c, {0.f, -1.f}, {0.777f, 0.629f}, 0.95f) - w;
        float lashes = 1e9f;
        for (int i = -2; i <= 2; ++i) {
            const V d{std::sin(float(i) * 0.34f), -std::cos(float(i) * 0.34f)};
            lashes = std::min(lashes, segment(p - c, d * 1.02f, d * 1.32f));
        }
        return std::min(lid, lashes - 0.1f);
    }
    if (id == 27) {                                                                    // reset: an anticlockwise arrow
        // Open at the upper left, from 155 degrees round to 85 where the head points left.
        constexpr float r = 0.64f;
        const float ring = arc(p, {0.5f, -0.866025f}, {0.573576f, -0.819152f}, r) - w;
        constexpr float end = 1.483530f;
        const V n{std::cos(end), std::sin(end)};
        const V t{-n.y, n.x};
        const V tip = n * r;
        const float head = triangle(p, tip + t * 0.36f, tip - t * 0.06f + n * 0.34f, tip - t * 0.06f - n * 0.34f) - 0.04f;
        return std::min(ring, head);
    }
    if (id == 28) {                                                                    // recenter: crosshair
        const float ring = std::abs(length(p) - 0.6f) - 0.11f;
        V q = vabs(p);
        if (!(q.x > q.y)) q = V{q.y, q.x};
        const float tick = segment(q, {0.36f, 0.f}, {0.9f, 0.f}) - 0.11f;
        return std::min(std::min(ring, tick), length(p) - 0.15f);
    }
    if (id == 29) {                                                                    // feedback: speech bubble with a star
        const float box = roundBox(p - V{0.f, 0.16f}, {0.86f, 0.62f}, 0.3f);
        const float tail = triangle(p, {-0.52f, -0.3f}, {-0.08f, -0.3f}, {-0.6f, -0.9f});
        const float bubble = std::abs(std::min(box, tail)) - 0.1f;
        return std::min(bubble, star(p - V{0.f, 0.13f}, 0.38f, 0.45f));
    }
    if (id == 30) {                                                                    // pupil: an eye with a wide pupil, rays above
        const V e = p - V{0.f, -0.2f};
        const float lens = std::max(length(e - V{0.f, -0.75f}) - 1.15f, length(e - V{0.f, 0.75f}) - 1.15f);
        const float outline = std::abs(lens) - 0.1f;
        const float rays = std::min(segment(p, {0.f, 0.52f}, {0.f, 0.88f}),
                                    std::min(segment(p, {-0.42f, 0.44f}, {-0.62f, 0.74f}), segment(p, {0.42f, 0.44f}, {0.62f, 0.74f})));
        return std::min(std::min(outline, length(e) - 0.36f), rays - 0.08f);
    }
    if (id == 31) {                                                                    // occluder: a round paddle on its handle
        const float blade = length(p - V{0.f, 0.3f}) - 0.56f;
        const float handle = segment(p, {0.f, -0.2f}, {0.f, -0.88f}) - 0.12f;
        return std::min(blade, handle);
    }
    if (id >= 32 && id <= 35) {                                                        // prism: a triangle, its base drawn bold
        const V q = id == 32 ? p : id == 33 ? V{p.x, -p.y} : id == 34 ? V{p.y, p.x} : V{p.y, -p.x};
        const float outline = std::abs(triangle(q, {0.f, 0.86f}, {-0.8f, -0.62f}, {0.8f, -0.62f})) - 0.07f;
        const float base = roundBox(q - V{0.f, -0.62f}, {0.82f, 0.13f}, 0.04f);
        return std::min(outline, base);
    }
    if (id == 36) return length(V{snapped(p.x, 0.62f), snapped(p.y, 0.62f)}) - 0.17f;   // grid: nine dots
    if (id == 37) {                                                                    // double: two rings, one a little off the other
        const float a = std::abs(length(p - V{-0.3f, 0.12f}) - 0.52f) - 0.1f;
        const float b = std::abs(length(p - V{0.3f, -0.12f}) - 0.52f) - 0.1f;
        return std::min(a, b);
    }
    return length(p) - 0.9f;
}

void bakeIcon(int id, unsigned char* cell, int stride) {
    constexpr float step = 2.f * kIconCellReach / float(kIconCell);
    for (int row = 0; row < kIconCell; ++row) {
        const float y = kIconCellReach - (float(row) + 0.5f) * step; // the first row at the top
        for (int col = 0; col < kIconCell; ++col) {
            const float x = -kIconCellReach + (float(col) + 0.5f) * step;
            const float v = 128.f - iconDistance(id, x, y) * kIconDistanceScale;
            cell[row * stride + col] = static_cast<unsigned char>(std::lround(clamp(v, 0.f, 255.f)));
        }
    }
}

const std::vector<std::string_view>& iconNames() {
    // In the order of the shader's icon numbers, from 1.
    static const std::vector<std::string_view> names = {
        "plus",         "minus",    "close",         "check",        "arrow-right",  "arrow-down",
        "arrow-left",   "arrow-up", "chevron-right", "chevron-down", "chevron-left", "chevron-up",
        "play",         "pause",    "menu",          "disc",         "ring",         "star",
        "star-outline", "heart",    "info",          "eye",          "sliders",      "muscle",
        "flashlight",   "blink",    "reset",         "recenter",     "feedback",     "pupil",
        "occluder",     "prism-base-down", "prism-base-up", "prism-base-left", "prism-base-right",
        "grid",         "double"};
    return names;
}

int iconId(std::string_view name) {
    const auto& names = iconNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i) + 1;
    return -1;
}

} // namespace render
