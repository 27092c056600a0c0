#include "scene/anatomy/lids.hpp"

#include "scene/anatomy/geometry.hpp"
#include "scene/anatomy/head.hpp"
#include "scene/anatomy/skin.hpp"

#include <cmath>
#include <random>

namespace scene::anatomy {

namespace {
constexpr float kPi = 3.14159265f;
// The canthi (front view, eye frame): medial (towards the nose) and lateral.
constexpr float kMedialX = -0.158f, kMedialY = -0.004f;
constexpr float kLateralX = 0.153f, kLateralY = 0.013f;
constexpr float kUpperHeight = 0.045f, kLowerHeight = 0.056f;

float across(float lateral) {
    return (lateral - 0.5f * (kMedialX + kLateralX)) / (0.5f * (kLateralX - kMedialX));
}
float lateralAt(float s) {
    return 0.5f * (kMedialX + kLateralX) + s * 0.5f * (kLateralX - kMedialX);
}

float margin(Lid which, float s) {
    float canthal = lv::lerp(kMedialY, kLateralY, 0.5f * (s + 1.f));
    float bump = 1.f - s * s;
    // The upper lid is highest a little towards the nose, the lower lid lowest towards the temple.
    if (which == Lid::Upper) return canthal + kUpperHeight * bump * (1.f - 0.22f * s);
    return canthal - kLowerHeight * bump * (1.f + 0.2f * s);
}

// Radius of the shell's circle about the x axis at lateral position x.
float shellRadius(float base, float x) {
    float t = x / kLidWidthRadius;
    return base * std::sqrt(std::max(0.02f, 1.f - t * t));
}

Vec3 onShell(float x, float r, float phi) {
    return {x, r * std::sin(phi), r * std::cos(phi)};
}
} // namespace

float lidMarginHeight(Lid which, float lateral) {
    return margin(which, across(lateral));
}

std::shared_ptr<lv::Mesh> makeLid(Lid which, bool leftEye) {
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = which == Lid::Upper ? "Upper Lid" : "Lower Lid";
    MeshBuilder b(*mesh, LidSlots::Count);
    const bool upper = which == Lid::Upper;
    const float base = upper ? kUpperLidRadius : kLowerLidRadius;
    const float dir = upper ? 1.f : -1.f; // away from the margin
    const float phiFar = dir * 1.35f;     // far edge, tucked under the skin
    const int columns = 30;
    const float sMin = -1.22f, sMax = 1.18f;

    // Rows of one column: the outer surface from the far edge to the margin, the rounded margin
    // (a half turn from the outer to the inner surface), and the inner surface back to the far
    // edge. t is 0 at the margin and 1 at the far edge.
    struct Row {
        float t = 0;
        float round = -1; // angle along the rounded margin (0 outer .. pi inner), or -1
        bool inner = false;
    };
    std::vector<Row> rows;
    // The inner surface lies on the globe, hidden but for a sliver at the margin.
    const int outerRows = 7, innerRows = 4, roundRows = 4;
    auto thickness = [&](float t) { return (upper ? 0.011f : 0.009f) + 0.008f * t; };
    // Away from the margin the outer surface rises to just under the skin around the socket,
    // so that the lid continues the face with only a fine crease where it tucks in.
    const Vec3 centre{kEyeCentreX, 0, 0};
    auto outerRadius = [&](float x, float r0, float phi, float t) {
        float lo = r0 + thickness(0), hi = r0 + 0.045f;
        auto outside = [&](float r) { return closedSkinDistance(centre + onShell(x, r, phi)) > 0; };
        float skin = hi;
        if (outside(lo))
            skin = lo;
        else if (outside(hi)) {
            float a = lo, b = hi;
            for (int i = 0; i < 18; ++i) {
                float m = 0.5f * (a + b);
                (outside(m) ? b : a) = m;
            }
            skin = a;
        }
        float target = std::max(lo, skin - 0.0015f);
        return lv::lerp(r0 + thickness(t), std::min(target, r0 + thickness(t) + 0.03f),
                        smoothstep(0.f, 0.35f, t));
    };
    for (int i = outerRows; i >= 1; --i) rows.push_back({std::pow(float(i) / outerRows, 1.6f)});
    for (int i = 0; i <= roundRows; ++i) rows.push_back({0, kPi * float(i) / roundRows});
    for (int i = 1; i <= innerRows; ++i) rows.push_back({std::pow(float(i) / innerRows, 1.6f), -1, true});

    std::vector<std::vector<uint32_t>> grid(columns + 1);
    const Vec3 eyeCentre{kEyeCentreX, 0, 0};
    for (int c = 0; c <= columns; ++c) {
        float s = lv::lerp(sMin, sMax, float(c) / columns);
        float x = lateralAt(s);
        float r0 = shellRadius(base, x);
        float phiM = std::asin(lv::clamp(margin(which, s) / r0, -0.95f, 0.95f));
        for (size_t k = 0; k < rows.size(); ++k) {
            const Row& row = rows[k];
            float phi = lv::lerp(phiM, phiFar, row.t);
            float r = r0 + (row.inner ? 0.f : thickness(row.t));
            Vec3 radial{0, std::sin(phiM), std::cos(phiM)};
            Vec3 n = row.inner ? radial * -1.f : radial;
            if (row.round >= 0) {
                float half = 0.5f * thickness(0);
                phi = phiM - dir * half / r0 * std::sin(row.round);
                r = r0 + half * (1.f + std::cos(row.round));
                Vec3 towardsOpening = Vec3{0, std::cos(phi), -std::sin(phi)} * -dir;
                n = Vec3{0, std::sin(phi), std::cos(phi)} * std::cos(row.round) +
                    towardsOpening * std::sin(row.round);
            } else {
                n = row.inner ? Vec3{0, -std::sin(phi), -std::cos(phi)}
                              : Vec3{0, std::sin(phi), std::cos(phi)};
            }
            if (!row.inner && row.round < 0) r = outerRadius(x, r0, phi, row.t);
            Vec3 p = onShell(x, r, phi);
            // Colour of the skin just outside the socket, at the same place on the face.
            Color col = skinColor(eyeCentre + p.normalized() * std::max(p.length(), kSocketRadius + 0.005f));
            // The margin and the inside of the lid carry the pink of the conjunctiva.
            if (row.inner)
                col = mix(col, Color{0.78f, 0.46f, 0.44f, 1}, 0.8f);
            else if (row.round >= 0)
                col = mix(col, Color{0.8f, 0.52f, 0.48f, 1}, 0.25f + 0.5f * row.round / kPi);
            grid[c].push_back(b.vertex(p, n, {float(c) / columns, float(k) / (rows.size() - 1)}, col));
        }
    }
    for (int c = 0; c < columns; ++c)
        for (size_t k = 0; k + 1 < rows.size(); ++k) {
            uint32_t a = grid[c][k], bb = grid[c + 1][k], cc = grid[c + 1][k + 1], d = grid[c][k + 1];
            b.quadFacing(LidSlots::Skin, a, bb, cc, d, mesh->normals[a] + mesh->normals[cc]);
        }
    computeNormals(*mesh);

    // Lashes: fine strands that taper to a point, growing from the margin forwards and curling
    // away from the eye, longest at the middle of the upper lid. They grow in loose groups of
    // two or three, each strand a little different in place, length, curl and lean, so that
    // the row never reads as a comb.
    const int lashes = upper ? 30 : 12;
    std::mt19937 rng(upper ? 4111u : 4112u);
    std::uniform_real_distribution<float> U(0.f, 1.f);
    for (int l = 0; l < lashes; ++l) {
        int group = l / 3;
        int groups = (lashes + 2) / 3;
        float u = (group + 0.5f + 0.35f * (U(rng) - 0.5f)) / groups + (float(l % 3) - 1.f) * 0.006f;
        float s = lv::lerp(-0.88f, 0.93f, u);
        float x = lateralAt(s);
        float r0 = shellRadius(base, x);
        float phiM = std::asin(lv::clamp(margin(which, s) / r0, -0.95f, 0.95f));
        Vec3 root = onShell(x, r0 + thickness(0) * (0.45f + 0.3f * U(rng)), phiM - dir * 0.008f);
        Vec3 n{0, std::sin(phiM), std::cos(phiM)};
        Vec3 up = Vec3{0, std::cos(phiM), -std::sin(phiM)} * dir;
        Vec3 side{1, 0, 0};
        float middle = std::sqrt(std::max(0.f, 1.f - s * s));
        float length = (upper ? 0.06f : 0.022f) * (0.45f + 0.55f * middle) * (0.7f + 0.5f * U(rng));
        float width = (upper ? 0.0019f : 0.0012f) * (0.8f + 0.4f * U(rng));
        float curl = (upper ? 0.95f : 0.4f) * (0.75f + 0.5f * U(rng));
        // The row fans out: towards the nose at the inner corner, towards the temple at the
        // outer one, each strand a little differently.
        Vec3 lean = side * (0.38f * s + 0.06f + 0.16f * (U(rng) - 0.5f));
        const int segs = 4;
        const Color dark = upper ? Color{0.07f, 0.05f, 0.042f, 1} : Color{0.14f, 0.1f, 0.085f, 1};
        std::vector<std::pair<uint32_t, uint32_t>> strip;
        for (int k = 0; k <= segs; ++k) {
            float t = float(k) / segs;
            Vec3 along = n * (std::sin(t * 1.3f) * 1.0f) + up * (t * t * curl - 0.04f * t) + lean * t;
            Vec3 p = root + along * length;
            float w = width * std::pow(1.f - 0.95f * t, 1.3f);
            // Drawn as a strand (see makeLashMaterial): the normals point across to the other edge.
            Vec3 a = p - side * (w * 0.5f), c = p + side * (w * 0.5f);
            strip.push_back({b.vertex(a, side, {0, w}, dark), b.vertex(c, side * -1.f, {1, w}, dark)});
        }
        for (int k = 0; k < segs; ++k) {
            auto [a0, a1] = strip[k];
            auto [b0, b1] = strip[k + 1];
            // Both faces, so that the strand shows from in front and from below (one at a time).
            b.quad(LidSlots::Lashes, a0, a1, b1, b0);
            b.quad(LidSlots::Lashes, a0, b0, b1, a1);
        }
    }
    // The lash line: a thin dark ribbon along the margin where the lashes grow.
    {
        const int n = 24;
        std::vector<std::pair<uint32_t, uint32_t>> strip;
        std::vector<Vec3> facing;
        for (int k = 0; k <= n; ++k) {
            float s = lv::lerp(-0.97f, 1.0f, float(k) / n);
            float x = lateralAt(s);
            float r0 = shellRadius(base, x);
            float phiM = std::asin(lv::clamp(margin(which, s) / r0, -0.95f, 0.95f));
            Vec3 nrm{0, std::sin(phiM), std::cos(phiM)};
            Vec3 up = Vec3{0, std::cos(phiM), -std::sin(phiM)} * dir;
            float w = (upper ? 0.011f : 0.0035f) * std::sqrt(std::max(0.05f, 1.f - s * s));
            Vec3 root = onShell(x, r0 + thickness(0) * 0.75f, phiM - dir * 0.004f);
            Color dark = upper ? Color{0.1f, 0.075f, 0.06f, 1} : Color{0.3f, 0.21f, 0.18f, 1};
            const Vec3 tip = root + nrm * (w * 0.8f) + up * (w * 0.6f);
            const Vec3 across = (tip - root).normalized();
            const float width = (tip - root).length();
            strip.push_back(
                {b.vertex(root, across, {0, width}, dark), b.vertex(tip, across * -1.f, {1, width}, dark)});
            facing.push_back(nrm);
        }
        for (int k = 0; k < n; ++k)
            b.quadFacing(LidSlots::Lashes, strip[k].first, strip[k + 1].first, strip[k + 1].second,
                         strip[k].second, facing[k]);
    }
    if (leftEye) mirrorX(*mesh);
    return mesh;
}

std::shared_ptr<lv::Material> makeLashMaterial() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Lashes";
    m->shader = "strand";
    // Blended, after the cornea's highlight (the lashes are in front of it).
    m->renderQueue = 3100;
    m->color = {0.55f, 0.5f, 0.48f, 1};
    m->floats = {{"_Glossiness", 0.4f}, {"_Specular", 0.15f}, {"_Wrap", 0.4f}};
    return m;
}

} // namespace scene::anatomy
