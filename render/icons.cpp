#include "render/icons.hpp"

#include "render/shaders.hpp"

namespace render {

// The art: signed distances in GLSL, numbered as iconNames() lists the icons (from 1). Compiled
// into the interface's icon shader (shaders::uiFragmentSource), after roundBox.
const char* const shaders::kIconArt = R"(
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h);
}
float triangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float star(vec2 p, float r, float inner) {
    // Five points, one straight up; `inner` is the inner radius as a fraction of r.
    const vec2 k1 = vec2(0.809016994, -0.587785252);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= r;
    vec2 ba = inner * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
// A segment from a to b whose half-width runs from ra to rb.
float taper(vec2 p, vec2 a, vec2 b, float ra, float rb) {
    vec2 pa = p - a, ba = b - a;
    float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
    return length(pa - ba * h) - mix(ra, rb, h);
}
// A trapezoid about the origin: half-width r1 at y = -he, r2 at y = he.
float trapezoid(vec2 p, float r1, float r2, float he) {
    vec2 k1 = vec2(r2, he);
    vec2 k2 = vec2(r2 - r1, 2.0 * he);
    p.x = abs(p.x);
    vec2 ca = vec2(p.x - min(p.x, p.y < 0.0 ? r1 : r2), abs(p.y) - he);
    vec2 cb = p - k1 + k2 * clamp(dot(k1 - p, k2) / dot(k2, k2), 0.0, 1.0);
    float s = (cb.x < 0.0 && ca.y < 0.0) ? -1.0 : 1.0;
    return s * sqrt(min(dot(ca, ca), dot(cb, cb)));
}
// A heart with its point at the bottom, spanning about -1..1; positive outside.
float heart(vec2 p) {
    const float s = 0.6;
    vec2 q = vec2(abs(p.x), p.y + 0.92) * s;
    float d;
    if (q.y + q.x > 1.0) d = length(q - vec2(0.25, 0.75)) - 0.35355339;
    else {
        vec2 a = q - vec2(0.0, 1.0);
        vec2 b = q - 0.5 * max(q.x + q.y, 0.0);
        d = sqrt(min(dot(a, a), dot(b, b))) * sign(q.x - q.y);
    }
    return d / s;
}
// An arc of radius r about the origin, symmetric about the direction `dir` (unit), reaching
// `half` radians to either side; `sc` is (sin, cos) of `half`. Distance to its centre line.
float arc(vec2 p, vec2 dir, vec2 sc, float r) {
    p = vec2(dir.y * p.x - dir.x * p.y, dir.x * p.x + dir.y * p.y); // dir becomes +y
    p.x = abs(p.x);
    return (sc.y * p.x > sc.x * p.y) ? length(p - sc * r) : abs(length(p) - r);
}
vec2 rotate(vec2 p, float a) {
    float c = cos(a), s = sin(a);
    return vec2(c * p.x - s * p.y, s * p.x + c * p.y);
}
vec2 rotate90(vec2 p, int turns) {
    for (int i = 0; i < 4; ++i) {
        if (i >= turns) break;
        p = vec2(-p.y, p.x);
    }
    return p;
}
// Icons drawn in a unit box (-1..1), distances in the same units, negative inside.
float icon(int id, vec2 p) {
    const float w = 0.14; // stroke half-width
    if (id == 1) return min(roundBox(p, vec2(0.8, w), w), roundBox(p, vec2(w, 0.8), w)); // plus
    if (id == 2) return roundBox(p, vec2(0.8, w), w);                                    // minus
    if (id == 3) {                                                                        // close
        vec2 q = vec2(p.x + p.y, p.x - p.y) * 0.70710678;
        return min(roundBox(q, vec2(0.85, w), w), roundBox(q, vec2(w, 0.85), w));
    }
    if (id == 4) return min(segment(p, vec2(-0.7, 0.0), vec2(-0.2, -0.5)),                // check
                            segment(p, vec2(-0.2, -0.5), vec2(0.75, 0.55))) - w;
    if (id >= 5 && id <= 8) {                                                             // arrows
        vec2 q = rotate90(p, id - 5);
        return min(segment(q, vec2(-0.75, 0.0), vec2(0.7, 0.0)),
                   min(segment(q, vec2(0.75, 0.0), vec2(0.2, 0.55)), segment(q, vec2(0.75, 0.0), vec2(0.2, -0.55)))) - w;
    }
    if (id >= 9 && id <= 12) {                                                            // chevrons
        vec2 q = rotate90(p, id - 9);
        return min(segment(q, vec2(0.3, 0.0), vec2(-0.25, 0.6)), segment(q, vec2(0.3, 0.0), vec2(-0.25, -0.6))) - w;
    }
    if (id == 13) return triangle(p, vec2(-0.55, 0.75), vec2(-0.55, -0.75), vec2(0.8, 0.0)) - 0.04; // play
    if (id == 14) return min(roundBox(p - vec2(-0.35, 0.0), vec2(0.18, 0.75), 0.05),     // pause
                             roundBox(p - vec2(0.35, 0.0), vec2(0.18, 0.75), 0.05));
    if (id == 15) {                                                                       // menu
        vec2 q = vec2(p.x, p.y - clamp(floor(p.y / 0.55 + 0.5), -1.0, 1.0) * 0.55);
        return roundBox(q, vec2(0.8, 0.1), 0.1);
    }
    if (id == 16) return length(p) - 0.9;                                                 // disc
    if (id == 17) return abs(length(p) - 0.8) - 0.12;                                     // ring
    if (id == 18) return star(p + vec2(0.0, 0.08), 0.95, 0.42);                                            // star
    if (id == 19) return abs(star(p + vec2(0.0, 0.08), 0.88, 0.42)) - 0.08;                                 // star outline
    if (id == 20) return heart(p);                                                        // heart
    if (id == 21) {                                                                       // info
        float ring = abs(length(p) - 0.85) - 0.1;
        float dot_ = length(p - vec2(0.0, 0.42)) - 0.13;
        float bar = roundBox(p - vec2(0.0, -0.18), vec2(0.1, 0.33), 0.05);
        return min(ring, min(dot_, bar));
    }
    if (id == 22) {                                                                       // eye
        float lens = max(length(p - vec2(0.0, -0.75)) - 1.15, length(p - vec2(0.0, 0.75)) - 1.15);
        float outline = abs(lens) - 0.1;
        return min(outline, length(p) - 0.28);
    }
    if (id == 23) {                                                                       // gear-less "settings": three sliders
        vec2 q = vec2(p.x, p.y - clamp(floor(p.y / 0.6 + 0.5), -1.0, 1.0) * 0.6);
        float k = floor(p.y / 0.6 + 0.5);
        float knob = length(q - vec2(k * 0.35, 0.0)) - 0.17;
        return min(roundBox(q, vec2(0.8, 0.05), 0.05), knob);
    }
    if (id == 24) {                                                                       // muscle
        // An eyeball seen from the side, the cornea bulging to the left; a strap of muscle leaves
        // its top and another its bottom, tapering back to a common point behind, the nerve
        // running between them.
        vec2 c = vec2(-0.2, 0.0);
        float globe = abs(length(p - c) - 0.5) - 0.1;
        float cornea = arc(p - vec2(-0.5, 0.0), vec2(-1.0, 0.0), vec2(0.819, 0.574), 0.3) - 0.1;
        vec2 q = vec2(p.x, abs(p.y));
        float strap = taper(q, vec2(-0.06, 0.48), vec2(0.92, 0.17), 0.12, 0.07);
        float nerve = segment(p, vec2(0.3, 0.0), vec2(0.64, 0.0)) - 0.09;
        return min(min(globe, cornea), min(strap, nerve));
    }
    if (id == 25) {                                                                       // flashlight
        // A pen torch from the lower left pointing up to the right, three rays from its lamp.
        vec2 q = rotate(p + vec2(0.06, 0.06), -0.785398);
        float body = roundBox(q - vec2(-0.55, 0.0), vec2(0.5, 0.16), 0.12);
        float head = trapezoid(vec2(q.y, q.x - 0.17), 0.16, 0.3, 0.16) - 0.03;
        float rays = 1e9;
        for (int i = -1; i <= 1; ++i) {
            vec2 d = vec2(cos(float(i) * 0.65), sin(float(i) * 0.65));
            rays = min(rays, segment(q - vec2(0.28, 0.0), d * 0.3, d * 0.68));
        }
        return min(min(body, head), rays - 0.1);
    }
    if (id == 26) {                                                                       // blink: a closed eye
        vec2 c = vec2(0.0, 1.01);
        float lid = arc(p - c, vec2(0.0, -1.0), vec2(0.777, 0.629), 0.95) - w;
        float lashes = 1e9;
        for (int i = -2; i <= 2; ++i) {
            vec2 d = vec2(sin(float(i) * 0.34), -cos(float(i) * 0.34));
            lashes = min(lashes, segment(p - c, d * 1.02, d * 1.32));
        }
        return min(lid, lashes - 0.1);
    }
    if (id == 27) {                                                                       // reset: an anticlockwise arrow
        // Open at the upper left, from 155 degrees round to 85 where the head points left.
        const float r = 0.64;
        float ring = arc(p, vec2(0.5, -0.866025), vec2(0.573576, -0.819152), r) - w;
        const float end = 1.483530;
        vec2 n = vec2(cos(end), sin(end));
        vec2 t = vec2(-n.y, n.x);
        vec2 tip = r * n;
        float head = triangle(p, tip + t * 0.36, tip - t * 0.06 + n * 0.34, tip - t * 0.06 - n * 0.34) - 0.04;
        return min(ring, head);
    }
    if (id == 28) {                                                                       // recenter: crosshair
        float ring = abs(length(p) - 0.6) - 0.11;
        vec2 q = abs(p);
        q = q.x > q.y ? q : q.yx;
        float tick = segment(q, vec2(0.36, 0.0), vec2(0.9, 0.0)) - 0.11;
        return min(min(ring, tick), length(p) - 0.15);
    }
    if (id == 29) {                                                                       // feedback: speech bubble with a star
        float box = roundBox(p - vec2(0.0, 0.16), vec2(0.86, 0.62), 0.3);
        float tail = triangle(p, vec2(-0.52, -0.3), vec2(-0.08, -0.3), vec2(-0.6, -0.9));
        float bubble = abs(min(box, tail)) - 0.1;
        return min(bubble, star(p - vec2(0.0, 0.13), 0.38, 0.45));
    }
    if (id == 30) {                                                                       // pupil: an eye with a wide pupil, rays above
        vec2 e = p - vec2(0.0, -0.2);
        float lens = max(length(e - vec2(0.0, -0.75)) - 1.15, length(e - vec2(0.0, 0.75)) - 1.15);
        float outline = abs(lens) - 0.1;
        float rays = min(segment(p, vec2(0.0, 0.52), vec2(0.0, 0.88)),
                         min(segment(p, vec2(-0.42, 0.44), vec2(-0.62, 0.74)), segment(p, vec2(0.42, 0.44), vec2(0.62, 0.74))));
        return min(min(outline, length(e) - 0.36), rays - 0.08);
    }
    if (id == 31) {                                                                       // occluder: a round paddle on its handle
        float blade = length(p - vec2(0.0, 0.3)) - 0.56;
        float handle = segment(p, vec2(0.0, -0.2), vec2(0.0, -0.88)) - 0.12;
        return min(blade, handle);
    }
    if (id >= 32 && id <= 35) {                                                           // prism: a triangle, its base drawn bold
        vec2 q = id == 32 ? p : id == 33 ? vec2(p.x, -p.y) : id == 34 ? vec2(p.y, p.x) : vec2(p.y, -p.x);
        float outline = abs(triangle(q, vec2(0.0, 0.86), vec2(-0.8, -0.62), vec2(0.8, -0.62))) - 0.07;
        float base = roundBox(q - vec2(0.0, -0.62), vec2(0.82, 0.13), 0.04);
        return min(outline, base);
    }
    if (id == 36) {                                                                       // grid: nine dots, the nine positions
        vec2 q = p - clamp(floor(p / 0.62 + 0.5), -1.0, 1.0) * 0.62;
        return length(q) - 0.17;
    }
    if (id == 37) {                                                                       // double: two rings, one a little off the other
        float a = abs(length(p - vec2(-0.3, 0.12)) - 0.52) - 0.1;
        float b = abs(length(p - vec2(0.3, -0.12)) - 0.52) - 0.1;
        return min(a, b);
    }
    return length(p) - 0.9;
}
)";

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
