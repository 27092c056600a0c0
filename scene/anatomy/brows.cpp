#include "scene/anatomy/brows.hpp"

#include "scene/anatomy/geometry.hpp"
#include "scene/anatomy/head.hpp"
#include "scene/anatomy/head_bake.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace scene::anatomy {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kInnerX = 0.105f, kTailX = 0.6f;
constexpr int kTexW = 384, kTexH = 96;

// The ribbon's height in front view along the brow: the texture's v runs across it.
float bandHeight(float s) {
    return lv::lerp(0.1f, 0.05f, s);
}

// The brow itself inside the ribbon: centre and half thickness as fractions of the band.
float browMiddle(float s) {
    return 0.5f - 0.06f * s;
}
// The ribbon runs a little past the brow at both ends, so that no hair is cut off there.
constexpr float kBrowStart = 0.03f, kBrowEnd = 0.88f;
float browHalf(float s) {
    float b = (s - kBrowStart) / (kBrowEnd - kBrowStart);
    if (b < 0 || b > 1) return 0;
    float body = lv::lerp(0.36f, 0.17f, std::pow(b, 0.8f));
    // Rounded at the inner end, drawn to a point at the tail.
    float head = std::sqrt(smoothstep(0.f, 0.14f, b));
    return body * head * (1.f - smoothstep(0.75f, 1.0f, b) * 0.9f);
}

// Where the skin is along a line of sight from the front: the sculpt crossed by bisection.
float skinDepth(float x, float y) {
    float lo = -0.35f, hi = 0.75f; // inside, outside
    for (int i = 0; i < 22; ++i) {
        float m = 0.5f * (lo + hi);
        (closedSkinDistance({x, y, m}) > 0 ? hi : lo) = m;
    }
    return 0.5f * (lo + hi);
}

struct Canvas {
    int w, h;
    std::vector<float> alpha, r, g, b; // r, g, b weighted by the coverage they came with
    Canvas(int w_, int h_)
        : w(w_), h(h_), alpha(size_t(w_) * h_), r(alpha.size()), g(alpha.size()), b(alpha.size()) {}
    // A tapered stroke from p0 (width w0) to p1 (width w1), in pixels.
    void stroke(Vec2 p0, Vec2 p1, float w0, float w1, float opacity, Color c) {
        float pad = std::max(w0, w1) * 0.5f + 1.f;
        int x0 = std::max(0, int(std::floor(std::min(p0.x, p1.x) - pad))),
            x1 = std::min(w - 1, int(std::ceil(std::max(p0.x, p1.x) + pad)));
        int y0 = std::max(0, int(std::floor(std::min(p0.y, p1.y) - pad))),
            y1 = std::min(h - 1, int(std::ceil(std::max(p0.y, p1.y) + pad)));
        float dx = p1.x - p0.x, dy = p1.y - p0.y, len2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = x + 0.5f - p0.x, py = y + 0.5f - p0.y;
                float t = saturate((px * dx + py * dy) / len2);
                float ex = px - dx * t, ey = py - dy * t;
                float d = std::sqrt(ex * ex + ey * ey);
                float half = 0.5f * (w0 + (w1 - w0) * t);
                float cover = saturate(half - d + 0.5f) * std::min(1.f, half * 2.f) * opacity;
                if (cover <= 0) continue;
                size_t i = size_t(y) * w + x;
                float add = cover * (1.f - alpha[i]);
                alpha[i] += add;
                r[i] += c.r * add, g[i] += c.g * add, b[i] += c.b * add;
            }
    }
};
} // namespace

lv::Vec2 browCentre(float s) {
    float x = lv::lerp(kInnerX, kTailX, s);
    // Rising gently to the arch about two thirds along, then falling to the tail.
    const float peak = 0.64f;
    float y = s < peak ? 0.214f + 0.034f * (1.f - std::pow((peak - s) / peak, 2.f))
                       : 0.248f - 0.072f * std::pow((s - peak) / (1.f - peak), 2.f);
    return {x, y};
}

std::shared_ptr<lv::Texture> makeBrowTexture() {
    Canvas cv(kTexW, kTexH);
    std::mt19937 rng(7031);
    std::uniform_real_distribution<float> U(0.f, 1.f);
    const float length = kTailX - kInnerX; // the ribbon's length in front view
    // Strokes are laid down from the tail to the inner end so that the denser inner hairs lie
    // on top where they overlap.
    struct Root {
        float s, v;
    };
    std::vector<Root> roots;
    while (roots.size() < 520) {
        float s = lv::lerp(kBrowStart, kBrowEnd, U(rng)), v = U(rng);
        float half = browHalf(s);
        float across = (v - browMiddle(s)) / std::max(half, 1e-3f);
        if (std::abs(across) > 1.f) continue;
        // Denser towards the inner end and the middle of the brow.
        float density = lv::lerp(1.f, 0.4f, s) * (1.f - 0.5f * across * across);
        if (U(rng) > density) continue;
        roots.push_back({s, v});
    }
    std::sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.s > b.s; });
    for (const Root& root : roots) {
        float s = root.s, H = bandHeight(s);
        float across = (root.v - browMiddle(s)) / std::max(browHalf(s), 1e-3f);
        // Direction (front view, radians from the temple-ward axis): rising at the inner end,
        // lying towards the temple along the body and a little down at the tail; the hairs of
        // the upper and lower edges lean towards the middle.
        float b = (s - kBrowStart) / (kBrowEnd - kBrowStart);
        float angle = lv::lerp(1.25f, 0.3f, smoothstep(0.02f, 0.3f, b)) - 0.45f * smoothstep(0.6f, 1.f, b);
        angle -= 0.3f * across * smoothstep(0.1f, 0.35f, s);
        angle += (U(rng) - 0.5f) * 0.35f;
        float len = lv::lerp(0.03f, 0.06f, smoothstep(0.f, 0.4f, b)) * (0.75f + 0.5f * U(rng));
        float bend = (U(rng) - 0.3f) * 0.5f;
        float shade = 0.8f + 0.35f * U(rng) + 0.25f * s;
        Color c = scaled(Color{0.12f, 0.085f, 0.065f, 1}, shade);
        // The very start of the brow is softer: a few paler hairs rather than an edge.
        float opacity = lv::lerp(0.95f, 0.7f, b) * (0.75f + 0.25f * U(rng)) *
                        lv::lerp(0.45f, 1.f, smoothstep(0.f, 0.16f, b));
        float width = lv::lerp(3.f, 2.2f, s);
        // A gently curved, tapering hair in a few segments, in ribbon units (front view).
        float X = s * length, Y = root.v * H;
        auto toPixel = [&](float px, float py) { return Vec2{px / length * kTexW, py / H * kTexH}; };
        const int segs = 4;
        Vec2 prev = toPixel(X, Y);
        for (int k = 1; k <= segs; ++k) {
            float t = float(k) / segs;
            float a = angle + bend * t;
            X += std::cos(a) * len / segs;
            Y += std::sin(a) * len / segs;
            Vec2 next = toPixel(X, Y);
            cv.stroke(prev, next, width * (1.f - 0.8f * (t - 1.f / segs)), width * (1.f - 0.8f * t), opacity,
                      c);
            prev = next;
        }
    }
    auto t = blankTexture("Brows", kTexW, kTexH);

    const Color ground{0.13f, 0.09f, 0.07f, 1};
    for (size_t i = 0; i < cv.alpha.size(); ++i) {
        float a = cv.alpha[i];
        uint8_t* px = &t->rgba[i * 4];
        // Where no hair falls the colour is the hair's, so that filtering shows no fringe.
        float k = a > 1e-4f ? 1.f / a : 0.f;
        Color c = a > 1e-4f
                      ? mix(ground, Color{cv.r[i] * k, cv.g[i] * k, cv.b[i] * k, 1}, std::min(1.f, a * 4.f))
                      : ground;
        // Clear borders: the sampler wraps, and the ribbon's edges must not pick up hair.
        int x = int(i % kTexW), y = int(i / kTexW);
        int edge = std::min({x, y, kTexW - 1 - x, kTexH - 1 - y});
        if (edge < 3) a *= float(edge) / 3.f;
        px[0] = toByte(c.r), px[1] = toByte(c.g), px[2] = toByte(c.b), px[3] = toByte(a);
    }
    return t;
}

std::shared_ptr<lv::Mesh> makeBrowMesh() {
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = "Brows";
    MeshBuilder b(*mesh, 1);
    const int columns = 28, rows = 4;
    const Color white{1, 1, 1, 1};
    std::vector<std::vector<uint32_t>> grid(columns + 1);
    for (int c = 0; c <= columns; ++c) {
        float s = float(c) / columns;
        Vec2 centre = browCentre(s);
        float H = bandHeight(s);
        for (int r = 0; r <= rows; ++r) {
            float v = float(r) / rows;
            float x = centre.x, y = centre.y + (v - 0.5f) * H;
            Vec3 p{x, y, skinDepth(x, y)};
            Vec3 n = distanceGradient(closedSkinDistance, p, 0.004f).normalized();
            grid[c].push_back(b.vertex(p + n * 0.0035f, n, {s, v}, white));
        }
    }
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            uint32_t a = grid[c][r];
            b.quadFacing(0, a, grid[c + 1][r], grid[c + 1][r + 1], grid[c][r + 1], mesh->normals[a]);
        }
    // The left brow mirrors the right one.
    lv::Mesh left = *mesh;
    mirrorX(left);
    const uint32_t base = uint32_t(mesh->positions.size());
    for (size_t i = 0; i < left.positions.size(); ++i)
        b.vertex(left.positions[i], left.normals[i], left.uvs[i], white);
    auto& ix = mesh->submeshes[0].indices;
    for (uint32_t i : left.submeshes[0].indices) ix.push_back(base + i);
    return mesh;
}

std::shared_ptr<lv::Material> makeBrowMaterial() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Brows";
    m->shader = "lit";
    m->color = {1, 1, 1, 1};
    m->texture = makeBrowTexture();
    m->renderQueue = 2600;
    m->floats = {{"_Glossiness", 0.35f}, {"_Specular", 0.06f}, {"_Wrap", 0.3f}};
    return m;
}

} // namespace scene::anatomy
