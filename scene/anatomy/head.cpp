#include "scene/anatomy/head.hpp"

#include "scene/anatomy/geometry.hpp"
#include "scene/anatomy/head_bake.hpp"
#include "scene/anatomy/sdf.hpp"
#include "scene/anatomy/skin.hpp"

#include <cmath>
#include <limits>
#include <vector>

namespace scene::anatomy {

using namespace sdf;

// The sculpt. The face is mirror-symmetric: everything below works on |x|.

float socketOpening(float lateral, float up) {
    // A lens between two circular arcs through the canthi, tilted so that the outer corner sits
    // a little higher than the inner one.
    const float tilt = 0.056f; // radians
    const float cx = -0.0025f, cy = 0.0035f;
    float dx = lateral - cx, dy = up - cy;
    float s = dx * std::cos(tilt) + dy * std::sin(tilt);
    float t = -dx * std::sin(tilt) + dy * std::cos(tilt);
    // Upper arc peaks a little towards the nose, the lower arc a little towards the temple.
    const float a = 0.1527f, hu = 0.100f, hl = 0.086f;
    const float ru = (a * a + hu * hu) / (2 * hu), rl = (a * a + hl * hl) / (2 * hl);
    float su = s + 0.012f, sl = s - 0.012f;
    float upper = length2(su, t - (hu - ru)) - ru;
    float lower = length2(sl, t - (rl - hl)) - rl;
    return std::max(upper, lower);
}

namespace {

// The lips and the chin live on the dental arch: bend z by the distance from the midline.
Vec3 archBend(Vec3 q, float k) {
    return {q.x, q.y, q.z + k * q.x * q.x};
}

float nose(Vec3 q) {
    // Bridge: a narrow ridge from the nasion to the supratip.
    float d = roundCone(q, {0, 0.04f, 0.15f}, {0, -0.29f, 0.44f}, 0.038f, 0.05f);
    // Side walls: a wedge that widens towards the base.
    d = smin(d, ellipsoid(q - Vec3{0, -0.27f, 0.29f}, {0.12f, 0.17f, 0.12f}), 0.08f);
    // Tip (lobule) and wings (alae).
    d = smin(d, ellipsoid(q - Vec3{0, -0.355f, 0.45f}, {0.062f, 0.066f, 0.068f}), 0.06f);
    Vec3 ala = q - Vec3{0.09f, -0.405f, 0.33f};
    d = smin(d, ellipsoid(ala, {0.05f, 0.05f, 0.066f}), 0.04f);
    // Nostrils, opening downwards and a little forwards.
    Vec3 n = q - Vec3{0.043f, -0.455f, 0.385f};
    float nostril = ellipsoid(n, {0.022f, 0.017f, 0.045f});
    d = smax(d, -nostril, 0.018f);
    return d;
}

float lips(Vec3 q) {
    Vec3 b = archBend(q, 1.1f);
    // Upper lip with a gentle bow, lower lip a little fuller; both thin out at the corners.
    float upper = ellipsoid(b - Vec3{0, -0.628f, 0.262f}, {0.235f, 0.055f, 0.07f});
    float bow = ellipsoid(b - Vec3{0.055f, -0.617f, 0.285f}, {0.07f, 0.04f, 0.045f});
    upper = smin(upper, bow, 0.03f);
    float lower = ellipsoid(b - Vec3{0, -0.752f, 0.25f}, {0.2f, 0.062f, 0.075f});
    float d = smin(upper, lower, 0.03f);
    // The mouth line.
    float slit = ellipsoid(b - Vec3{0, -0.69f, 0.3f}, {0.205f, 0.006f, 0.09f});
    return smax(d, -slit, 0.012f);
}

float ear(Vec3 q) {
    // Ear frame: centred beside the head, tilted back at the top and turned out at the back.
    Vec3 e = q - Vec3{0.70f, -0.12f, -0.79f};
    // Turn about y by ~25 degrees (back edge out), then tilt about x by ~12 degrees.
    const float cy = 0.906f, sy = 0.423f, cx = 0.978f, sx = 0.208f;
    Vec3 r{cy * e.x - sy * e.z, e.y, sy * e.x + cy * e.z};
    r = {r.x, cx * r.y + sx * r.z, -sx * r.y + cx * r.z};
    float shell = ellipsoid(r - Vec3{0.02f, 0, 0}, {0.05f, 0.3f, 0.165f});
    float lobe = ellipsoid(r - Vec3{0.02f, -0.2f, 0.03f}, {0.045f, 0.1f, 0.085f});
    float d = smin(shell, lobe, 0.06f);
    // The concha (bowl) and the scapha (the groove inside the rim).
    float concha = ellipsoid(r - Vec3{0.07f, -0.03f, 0.03f}, {0.055f, 0.11f, 0.075f});
    float scapha = ellipsoid(r - Vec3{0.075f, 0.08f, -0.02f}, {0.04f, 0.17f, 0.11f});
    d = smax(d, -concha, 0.03f);
    d = smax(d, -scapha, 0.03f);
    return d;
}

} // namespace

// Smooth piecewise-linear interpolation through (x, y) knots.
template <size_t N> float knots(const float (&xs)[N], const float (&ys)[N], float x) {
    if (x <= xs[0]) return ys[0];
    for (size_t i = 1; i < N; ++i)
        if (x < xs[i]) {
            float t = (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
            return ys[i - 1] + (ys[i] - ys[i - 1]) * t * t * (3 - 2 * t);
        }
    return ys[N - 1];
}

// The skin of the whole sculpt, from the crown to the chest, eyes closed and nothing cut away.
float bodyDistance(Vec3 p) {
    Vec3 q{std::abs(p.x), p.y, p.z};

    // Cranium and forehead.
    float d = ellipsoid(q - Vec3{0, 0.29f, -0.63f}, {0.76f, 0.83f, 0.93f});
    d = smin(d, ellipsoid(q - Vec3{0, 0.47f, -0.33f}, {0.62f, 0.62f, 0.56f}), 0.2f);
    // Temples are a little flatter than the skull's ellipsoid.
    d = smax(d, q.x - 0.73f, 0.2f);

    // Midface: a broad, fairly flat front with rounded sides, narrowing towards the jaw.
    d = smin(d, ellipsoid(q - Vec3{0, -0.3f, -0.5f}, {0.69f, 0.5f, 0.8f}), 0.2f);
    // Cheekbones, and the soft fullness below the eyes.
    d = smin(d, ellipsoid(q - Vec3{0.4f, -0.18f, -0.03f}, {0.18f, 0.1f, 0.13f}), 0.14f);
    d = smin(d, ellipsoid(q - Vec3{0.27f, -0.2f, 0.0f}, {0.19f, 0.12f, 0.14f}), 0.12f);
    // Muzzle (the dental arch under the lips).
    d = smin(d, ellipsoid(archBend(q, 0.6f) - Vec3{0, -0.64f, -0.06f}, {0.35f, 0.3f, 0.34f}), 0.14f);
    // Jaw: the mandible's body from a rounded angle to the chin, and the chin itself.
    d = smin(d, roundCone(q, {0.47f, -0.74f, -0.56f}, {0.16f, -0.97f, 0.04f}, 0.06f, 0.075f), 0.34f);
    d = smin(d, ellipsoid(q - Vec3{0, -0.95f, 0.12f}, {0.2f, 0.13f, 0.16f}), 0.14f);
    // Neck, a little flattened front to back.
    {
        float nz = q.z + 0.5f;
        // It widens a little towards its base, into the shoulders.
        float flare = 1.f + 0.16f * smoothstep(-1.45f, -2.0f, q.y);
        float neck = (length2(q.x / (0.44f * flare), nz / (0.44f * flare)) - 1.f) * 0.44f;
        neck = smax(neck, q.y + 0.6f, 0.3f);
        // The sternocleidomastoid muscles, from behind the ears down to the breastbone.
        float scm = capsule(q, {0.42f, -0.55f, -0.72f}, {0.08f, -1.95f, -0.16f}, 0.06f);
        neck = smin(neck, scm, 0.1f);
        d = smin(d, neck, 0.14f);
        // Chest and shoulders: the trapezius slopes from the neck to rounded shoulders.
        float torso = ellipsoid(q - Vec3{0, -2.85f, -0.55f}, {1.72f, 1.0f, 0.66f});
        torso = smin(torso, ellipsoid(q - Vec3{0, -3.9f, -0.52f}, {1.62f, 1.5f, 0.66f}), 0.3f);
        torso = smin(torso, capsule(q, {0.35f, -1.92f, -0.7f}, {1.35f, -2.3f, -0.6f}, 0.15f), 0.3f);
        torso = smin(torso, ellipsoid(q - Vec3{1.62f, -2.6f, -0.55f}, {0.36f, 0.38f, 0.4f}), 0.25f);
        d = smin(d, torso, 0.3f);
        d = smax(d, -4.6f - q.y, 0.05f);
    }

    // Brow ridges and the glabella.
    d = smin(d, ellipsoid(q - Vec3{0.27f, 0.2f, 0.03f}, {0.26f, 0.09f, 0.19f}), 0.1f);
    d = smin(d, ellipsoid(q - Vec3{0, 0.16f, 0.07f}, {0.17f, 0.14f, 0.17f}), 0.1f);

    // Eye mounds: the closed-eye surface over each globe, then the socket cut into it.
    Vec3 e = q - Vec3{kEyeCentreX, 0, 0};
    d = smin(d, sphere(e, 0.152f), 0.07f);

    // Features.
    if (boundDistance(q, {0, -0.3f, 0.35f}, 0.4f) < d + 0.1f) d = smin(d, nose(q), 0.07f);
    if (boundDistance(q, {0, -0.7f, 0.27f}, 0.32f) < d + 0.05f) d = smin(d, lips(q), 0.03f);
    if (boundDistance(q, {0.72f, -0.12f, -0.79f}, 0.38f) < d + 0.06f) d = smin(d, ear(q), 0.05f);

    return d;
}

float necklineHeight(Vec3 p) {
    // Around the neck's axis: lowest in front (a little below the throat), rising over the
    // shoulders to the nape.
    // Near the axis, where the azimuth turns quickly, the height eases to its middle value.
    float x = std::abs(p.x), z = p.z + 0.5f;
    static const float xs[] = {0.f, 0.9f, 1.6f, 2.3f, 3.1416f};
    static const float ys[] = {-1.86f, -1.82f, -1.72f, -1.6f, -1.55f};
    return lv::lerp(-1.72f, knots(xs, ys, std::atan2(x, z)), smoothstep(0.05f, 0.35f, length2(x, z)));
}

float hairlineHeight(Vec3 p) {
    // By azimuth about a vertical axis through the middle of the skull (0 = the forehead,
    // pi = the nape): the forehead line, the temple corners, a short sideburn, the line over
    // the ear and down the back to the nape.
    float x = std::abs(p.x), z = p.z + 0.6f;
    float az = std::atan2(x, z);
    static const float xs[] = {0.f,   0.35f, 0.7f,  0.95f, 1.18f, 1.3f,
                               1.42f, 1.56f, 1.86f, 2.18f, 2.45f, 3.1416f};
    static const float ys[] = {0.76f,  0.72f, 0.6f,  0.46f, 0.3f,  0.02f,
                               -0.05f, 0.3f,  0.34f, 0.2f,  -0.3f, -0.62f};
    return lv::lerp(0.2f, knots(xs, ys, az), smoothstep(0.1f, 0.4f, length2(x, z)));
}

float closedSkinDistance(Vec3 p) {
    // Below the top's neckline the skin stops a little way in, hidden by the clothing.
    return smax(bodyDistance(p), necklineHeight(p) - 0.14f - p.y, 0.03f);
}

float hairDistance(Vec3 p) {
    float skin = bodyDistance(p);
    if (skin > 0.3f) return skin - 0.12f;  // far outside: a safe underestimate
    float above = p.y - hairlineHeight(p); // positive inside the hair's area
    // Short and neat: fuller on the top, close at the sides and the nape, thinning to nothing
    // at the hairline.
    float top = 0.022f + 0.04f * smoothstep(0.3f, 1.0f, p.y) + 0.012f * smoothstep(-0.2f, 0.3f, p.z);
    // At the line itself the hair keeps a little depth, so that the edge is a clean small step.
    float t = 0.011f + top * smoothstep(0.f, 0.2f, above);
    float shell = std::max(skin - t, -(skin + 0.05f));
    // The hairline's height changes quickly round the sideburns: scaled down, the term stays a
    // safe distance estimate for the mesher.
    return smax(shell, -above * 0.3f, 0.006f);
}

float topDistance(Vec3 p) {
    float body = bodyDistance(p);
    if (body > 0.3f) return body - 0.1f;
    float ny = necklineHeight(p);
    // The knit lies a little off the skin; the neckline is a rib of soft round section.
    float cloth = smax(body - 0.028f, p.y - ny, 0.02f);
    float rib = length2(body - 0.03f, p.y - ny + 0.022f) - 0.026f;
    float d = smin(cloth, rib, 0.015f);
    // The inside of the top follows the skin; nothing but the body's own cut at the bottom.
    return std::max(d, -(body + 0.04f));
}

float headDistance(Vec3 p) {
    // The socket: a hollow around the globe and the almond opening in front of it.
    Vec3 e{std::abs(p.x) - kEyeCentreX, p.y, p.z};
    float opening = std::max(socketOpening(e.x, e.y), -0.02f - e.z);
    float cavity = std::min(sphere(e, kSocketRadius), opening);
    return smax(closedSkinDistance(p), -cavity, 0.016f);
}

namespace {
std::shared_ptr<lv::Mesh> decodePart(HeadPart part, const char* name, lv::Color (*color)(Vec3)) {
    const BakedMesh baked = bakedHead().part(part);
    RawMesh raw = decodeMesh(baked.data, baked.size);
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = name;
    const size_t n = raw.positions.size();
    mesh->positions = std::move(raw.positions);
    mesh->normals = std::move(raw.normals);
    mesh->uvs.assign(n, lv::Vec2{});
    mesh->colors.resize(n);
    for (size_t i = 0; i < n; ++i) mesh->colors[i] = color(mesh->positions[i]);
    mesh->submeshes.resize(1);
    auto& ix = mesh->submeshes[0].indices;
    ix.reserve(raw.triangles.size() * 3);
    for (auto& t : raw.triangles) ix.insert(ix.end(), t.begin(), t.end());
    return mesh;
}
} // namespace

std::shared_ptr<lv::Mesh> makeHeadMesh(HeadMeshStats* stats) {
    auto mesh = decodePart(HeadPart::Skin, "Head", skinColor);
    if (stats) stats->evaluations = 0;
    return mesh;
}

std::shared_ptr<lv::Mesh> makeHairMesh() {
    return decodePart(HeadPart::Hair, "Hair", hairColor);
}
std::shared_ptr<lv::Mesh> makeTopMesh() {
    return decodePart(HeadPart::Top, "Top", topColor);
}

lv::Color hairColor(Vec3 p) {
    Vec3 q{std::abs(p.x), p.y, p.z};
    // A deep brown, lighter and warmer where the hair thins out at the hairline, with a slow
    // grain running from the forehead to the crown.
    Color c{0.15f, 0.105f, 0.08f, 1};
    float grain = valueNoise(q.x * 22.f, q.y * 5.f + q.z * 5.f, q.z * 3.f, 41);
    c = scaled(c, 1.f + 0.12f * grain);
    float above = p.y - hairlineHeight(p);
    c = mix(Color{0.34f, 0.25f, 0.2f, 1}, c, smoothstep(0.f, 0.12f, above));
    return c;
}

lv::Color topColor(Vec3 p) {
    // The knit is plain; the rib of the neckline a shade darker.
    float rib = 1.f - smoothstep(0.03f, 0.06f, std::abs(p.y - necklineHeight(p) + 0.02f));
    float k = 1.f - 0.12f * rib;
    return {k, k, k, 1};
}

std::shared_ptr<lv::Material> makeHairMaterial() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Hair";
    m->shader = "lit";
    m->color = {1, 1, 1, 1};
    m->floats = {{"_Glossiness", 0.42f}, {"_Specular", 0.12f}, {"_Wrap", 0.25f}, {"_Rim", 0.15f}};
    return m;
}

std::shared_ptr<lv::Material> makeTopMaterial() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Top";
    m->shader = "lit";
    m->color = {0.25f, 0.3f, 0.37f, 1};
    m->floats = {{"_Glossiness", 0.15f}, {"_Specular", 0.04f}, {"_Wrap", 0.35f}, {"_Rim", 0.12f}};
    return m;
}

} // namespace scene::anatomy
