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
Vec3 archBend(Vec3 q, float k) { return {q.x, q.y, q.z + k * q.x * q.x}; }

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

float closedSkinDistance(Vec3 p) {
    Vec3 q{std::abs(p.x), p.y, p.z};

    // Cranium and forehead.
    float d = ellipsoid(q - Vec3{0, 0.29f, -0.63f}, {0.76f, 0.83f, 0.93f});
    d = smin(d, ellipsoid(q - Vec3{0, 0.47f, -0.33f}, {0.62f, 0.62f, 0.56f}), 0.2f);
    // Temples are a little flatter than the skull's ellipsoid.
    d = smax(d, q.x - 0.73f, 0.2f);

    // Midface: a broad, fairly flat front with rounded sides.
    d = smin(d, ellipsoid(q - Vec3{0, -0.3f, -0.5f}, {0.71f, 0.5f, 0.8f}), 0.2f);
    // Cheekbones, and the soft fullness below the eyes.
    d = smin(d, ellipsoid(q - Vec3{0.4f, -0.18f, -0.03f}, {0.18f, 0.1f, 0.13f}), 0.14f);
    d = smin(d, ellipsoid(q - Vec3{0.27f, -0.2f, 0.0f}, {0.19f, 0.12f, 0.14f}), 0.12f);
    // Muzzle (the dental arch under the lips).
    d = smin(d, ellipsoid(archBend(q, 0.6f) - Vec3{0, -0.64f, -0.06f}, {0.36f, 0.3f, 0.34f}), 0.14f);
    // Jaw: the mandible's body from the angle to the chin, and the chin itself.
    d = smin(d, roundCone(q, {0.54f, -0.8f, -0.6f}, {0.17f, -0.98f, 0.04f}, 0.07f, 0.08f), 0.3f);
    d = smin(d, ellipsoid(q - Vec3{0, -0.95f, 0.12f}, {0.22f, 0.13f, 0.17f}), 0.14f);
    // Neck, a little flattened front to back, widening towards the shoulders.
    {
        float y = q.y;
        float nz = q.z + 0.52f + 0.05f * std::max(0.f, -1.3f - y);
        float neck = (length2(q.x / 0.58f, nz / 0.5f) - 1.f) * 0.5f;
        neck = smax(neck, y + 0.55f, 0.3f);
        // The sternocleidomastoid muscles, from behind the ears down to the breastbone.
        float scm = capsule(q, {0.5f, -0.5f, -0.8f}, {0.07f, -2.1f, -0.12f}, 0.085f);
        neck = smin(neck, scm, 0.12f);
        d = smin(d, neck, 0.14f);
        // The top of the chest and the shoulders, where the trapezius slopes away.
        float torso = ellipsoid(q - Vec3{0, -2.98f, -0.6f}, {1.9f, 0.95f, 0.72f});
        d = smin(d, torso, 0.35f);
        d = smax(d, -3.05f - y, 0.05f);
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

float headDistance(Vec3 p) {
    // The socket: a hollow around the globe and the almond opening in front of it.
    Vec3 e{std::abs(p.x) - kEyeCentreX, p.y, p.z};
    float opening = std::max(socketOpening(e.x, e.y), -0.02f - e.z);
    float cavity = std::min(sphere(e, kSocketRadius), opening);
    return smax(closedSkinDistance(p), -cavity, 0.016f);
}

std::shared_ptr<lv::Mesh> makeHeadMesh(HeadMeshStats* stats) {
    BakedHead baked = bakedHead();
    RawMesh raw = decodeMesh(baked.data, baked.size);
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = "Head";
    mesh->positions = std::move(raw.positions);
    const size_t n = mesh->positions.size();
    mesh->normals.resize(n);
    mesh->uvs.assign(n, lv::Vec2{});
    mesh->colors.resize(n);
    // Shading normals from the sculpt itself: smoother than the simplified facets.
    const float h = 0.003f;
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = mesh->positions[i];
        Vec3 g{headDistance({p.x + h, p.y, p.z}) - headDistance({p.x - h, p.y, p.z}),
               headDistance({p.x, p.y + h, p.z}) - headDistance({p.x, p.y - h, p.z}),
               headDistance({p.x, p.y, p.z + h}) - headDistance({p.x, p.y, p.z - h})};
        mesh->normals[i] = g.normalized();
        mesh->colors[i] = skinColor(p);
    }
    mesh->submeshes.resize(1);
    auto& ix = mesh->submeshes[0].indices;
    ix.reserve(raw.triangles.size() * 3);
    for (auto& t : raw.triangles) ix.insert(ix.end(), t.begin(), t.end());
    if (stats) stats->evaluations = n * 6;
    return mesh;
}

} // namespace scene::anatomy
