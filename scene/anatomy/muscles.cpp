#include "scene/anatomy/muscles.hpp"

#include "engine/physics.hpp"

#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace scene::anatomy {

// ---- The muscles' paths and sections ------------------------------------------------------------

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kDeg = kPi / 180.f;

// The orbital apex (annulus of Zinn), behind the globe and towards the nose.
constexpr Vec3 kApex{-0.11f, 0.0f, -0.33f};
constexpr Vec3 kTrochlea{-0.13f, 0.16f, 0.04f};
constexpr Vec3 kInferiorObliqueOrigin{-0.115f, -0.17f, 0.025f};

// Insertion of a rectus: the limbus lies 30 degrees from the front pole; the insertion is
// `mm` millimetres of arc further back, on the meridian towards `dir` (x, y in the front view).
Vec3 rectusInsertion(float mm, float dx, float dy) {
    float theta = 30.f * kDeg + mm * 0.01f / kEyeRadius;
    Vec3 d = Vec3{dx, dy, 0}.normalized();
    return Vec3{d.x * std::sin(theta), d.y * std::sin(theta), std::cos(theta)} * kEyeRadius;
}

// The path of a muscle as a polyline from its insertion: along the globe (radius `wrap`) in the
// plane through the centre, the insertion and `towards`, until the line to `towards` is tangent,
// then straight on.
void wrapToward(std::vector<Vec3>& path, Vec3 insertion, Vec3 towards, float wrap) {
    Vec3 e1 = insertion.normalized();
    Vec3 n = lv::cross(e1, towards).normalized();
    Vec3 e2 = lv::cross(n, e1);
    float o1 = lv::dot(towards, e1), o2 = lv::dot(towards, e2);
    float dist = std::hypot(o1, o2);
    float tangent = std::atan2(o2, o1) - std::acos(std::min(1.f, wrap / dist));
    path.push_back(e1 * wrap);
    if (tangent > 0) {
        int steps = std::max(2, int(tangent / (4 * kDeg)));
        for (int i = 1; i <= steps; ++i) {
            float a = tangent * float(i) / steps;
            path.push_back((e1 * std::cos(a) + e2 * std::sin(a)) * wrap);
        }
    }
}

void straightTo(std::vector<Vec3>& path, Vec3 to, float step = 0.01f) {
    Vec3 from = path.back();
    int steps = std::max(1, int((to - from).length() / step));
    for (int i = 1; i <= steps; ++i) path.push_back(lv::lerp(from, to, float(i) / steps));
}

// Arc-length parametrised polyline.
struct Curve {
    std::vector<Vec3> p;
    std::vector<float> s;
    explicit Curve(std::vector<Vec3> pts) : p(std::move(pts)) {
        s.push_back(0);
        for (size_t i = 1; i < p.size(); ++i) s.push_back(s.back() + (p[i] - p[i - 1]).length());
    }
    float length() const { return s.back(); }
    Vec3 at(float u) const {
        if (p.size() < 2) return p.empty() ? Vec3{} : p[0];
        float t = lv::clamp01(u) * length();
        size_t i = size_t(std::lower_bound(s.begin() + 1, s.end() - 1, t) - s.begin());
        float seg = s[i] - s[i - 1];
        return lv::lerp(p[i - 1], p[i], seg > 0 ? (t - s[i - 1]) / seg : 0.f);
    }
    Vec3 tangent(float u) const {
        float h = 0.012f / length();
        return (at(std::min(1.f, u + h)) - at(std::max(0.f, u - h))).normalized();
    }
};

// A muscle's cross-section along its length u (0 insertion, 1 origin): full width and
// thickness, and how much of it is tendon (0 flesh .. 1 tendon).
struct Section {
    float width, thickness, tendon;
};

struct MuscleSpec {
    const char* name;
    Curve curve;
    float bellyStart, bellyEnd; // u range of the fleshy belly
    float tendonWidth, bellyWidth, originWidth;
    float bellyThickness;
    float fanWidth = 0; // extra width of the tendon at the insertion (the superior oblique's fan)
    float pulley = -1;  // u of the trochlea, if the muscle runs through one
};

constexpr float kWrap = kEyeRadius + 0.003f; // the muscles' centre lines where they lie on the globe

Section sectionAt(const MuscleSpec& m, float u, float bellyStart) {
    float bellyEnd = m.bellyEnd;
    Section s;
    if (u < bellyStart) {
        float t = u / bellyStart;
        s.width = lv::lerp(m.tendonWidth + m.fanWidth, m.tendonWidth, std::sqrt(t));
        // The tendon thins out over its last 1.5 mm and runs into the sclera.
        s.thickness = 0.0045f * lv::lerp(0.3f, 1.f, smoothstep(0.f, 0.015f, u * m.curve.length()));
        if (m.pulley >= 0) {
            // A round cord through the trochlea.
            float nearPulley = std::exp(-std::pow((u - m.pulley) / 0.08f, 2.f));
            s.width = lv::lerp(s.width, 0.014f, nearPulley);
            s.thickness = lv::lerp(s.thickness, 0.012f, nearPulley);
        }
        s.tendon = 1;
        // Blend into the belly over a short stretch.
        float k = smoothstep(bellyStart - 0.06f, bellyStart, u);
        s.width = lv::lerp(s.width, m.bellyWidth * 0.6f, k);
        s.thickness = lv::lerp(s.thickness, m.bellyThickness * 0.35f, k);
        s.tendon = 1 - k;
        return s;
    }
    if (u > bellyEnd) {
        float t = (u - bellyEnd) / (1 - bellyEnd);
        s.width = lv::lerp(m.bellyWidth * 0.55f, m.originWidth, t);
        s.thickness = lv::lerp(m.bellyThickness * 0.5f, 0.008f, t);
        s.tendon = t;
        return s;
    }
    float t = (u - bellyStart) / (bellyEnd - bellyStart);
    float bump = std::pow(std::sin(kPi * (0.15f + 0.7f * t)), 0.8f);
    s.width = m.bellyWidth * (0.6f + 0.4f * bump);
    s.thickness = m.bellyThickness * (0.35f + 0.65f * bump);
    s.tendon = 0;
    return s;
}

} // namespace

// ---- Layout of the right eye's muscles ----------------------------------------------------------

// How one muscle is laid out, independent of where the globe has turned: its insertion on the
// resting globe, the points its straight part runs through (the trochlea, then the origin), and
// the lengths of its tendon and of its origin's end, which stay as the belly shortens or stretches.
struct MuscleLayout {
    struct Plan {
        const char* name;
        Vec3 insertion;         // on the globe at rest
        std::vector<Vec3> via;  // after the wrap, straight on through these; the last is the origin
        float viaStep = 0.01f;  // polyline step to the first of them
        float tendonLength = 0; // from the insertion to the belly
        float originLength = 0; // from the belly to the origin
        float tendonWidth = 0, bellyWidth = 0, originWidth = 0, bellyThickness = 0, fanWidth = 0;
        bool pulley = false; // via[0] is the trochlea
        float colliderRadius = 0;
        uint32_t seed = 0;
        size_t slot = 0, shape = 0;
        uint32_t firstVertex = 0; // the tube's vertices in the mesh: rings, then the two cap centres
    };
    std::vector<Plan> muscles;
    // The globe and the cornea turn with the eye (vertices [0, globeEnd) at rest).
    std::vector<Vec3> globePositions, globeNormals;
    // The optic nerve leaves the back of the globe and keeps its end at the apex.
    uint32_t nerveFirst = 0;
    Vec3 nerveStart;
    bool mirrored = false; // the left eye: everything is built as for the right eye, then mirrored
};

namespace {

constexpr int kTubeRings = 44, kTubeAround = 14;
constexpr int kNerveRings = 16, kNerveAround = 14;
constexpr float kNerveRadius = 0.018f;

// The path of a muscle for its insertion where the globe has put it.
MuscleSpec specFor(const MuscleLayout::Plan& p, Vec3 insertion) {
    std::vector<Vec3> path;
    wrapToward(path, insertion, p.via.front(), kWrap);
    float toPulley = 0;
    for (size_t i = 0; i < p.via.size(); ++i) {
        straightTo(path, p.via[i], i == 0 ? p.viaStep : 0.01f);
        if (i == 0 && p.pulley) toPulley = Curve(path).length();
    }
    Curve c(path);
    const float length = c.length();
    MuscleSpec m{p.name, c, p.tendonLength / length, 1 - p.originLength / length,
                 p.tendonWidth, p.bellyWidth, p.originWidth, p.bellyThickness};
    m.fanWidth = p.fanWidth;
    if (p.pulley) m.pulley = toPulley / length;
    return m;
}

std::vector<MuscleLayout::Plan> rightEyeMuscles() {
    std::vector<MuscleLayout::Plan> out;
    auto rectus = [&](const char* name, float mm, float dx, float dy, Vec3 origin, float tendonMm,
                      float width) {
        MuscleLayout::Plan p{name, rectusInsertion(mm, dx, dy), {origin}};
        MuscleSpec rest = specFor(p, p.insertion);
        const float length = rest.curve.length();
        p.tendonLength = std::min(0.45f * length, tendonMm * 0.01f);
        p.originLength = 0.14f * length;
        p.tendonWidth = width;
        p.bellyWidth = width * 1.05f;
        p.originWidth = 0.035f;
        p.bellyThickness = 0.038f;
        out.push_back(p);
    };
    rectus("LateralRectus", 6.9f, 1, 0, kApex + Vec3{0.035f, 0, 0.01f}, 8.8f, 0.092f);
    rectus("MedialRectus", 5.5f, -1, 0, kApex + Vec3{-0.03f, 0, 0}, 3.7f, 0.103f);
    rectus("SuperiorRectus", 7.7f, 0.12f, 1, kApex + Vec3{0.005f, 0.035f, 0}, 5.8f, 0.108f);
    rectus("InferiorRectus", 6.5f, -0.08f, -1, kApex + Vec3{0, -0.035f, 0}, 5.5f, 0.098f);

    // Superior oblique: insertion behind the equator on the upper outer globe, over the globe to
    // the trochlea, then back along the upper inner orbit to its origin above the annulus.
    {
        MuscleLayout::Plan p{"SuperiorOblique", Vec3{0.45f, 0.6f, -0.66f}.normalized() * kEyeRadius,
                             {kTrochlea, kApex + Vec3{-0.02f, 0.05f, 0.01f}}};
        p.viaStep = 0.008f;
        p.pulley = true;
        MuscleSpec rest = specFor(p, p.insertion);
        const float length = rest.curve.length();
        p.tendonLength = rest.pulley * length + 0.1f;
        p.originLength = 0.07f * length;
        p.tendonWidth = 0.02f;
        p.bellyWidth = 0.05f;
        p.originWidth = 0.02f;
        p.bellyThickness = 0.034f;
        p.fanWidth = 0.07f;
        out.push_back(p);
    }
    // Inferior oblique: from the lower outer back of the globe, under it, to the front of the
    // orbital floor near the nose.
    {
        MuscleLayout::Plan p{"InferiorOblique", Vec3{0.62f, -0.12f, -0.77f}.normalized() * kEyeRadius,
                             {kInferiorObliqueOrigin}};
        MuscleSpec rest = specFor(p, p.insertion);
        const float length = rest.curve.length();
        p.tendonLength = 0.06f * length;
        p.originLength = 0.05f * length;
        p.tendonWidth = 0.06f;
        p.bellyWidth = 0.065f;
        p.originWidth = 0.03f;
        p.bellyThickness = 0.03f;
        out.push_back(p);
    }
    return out;
}

// ---- Tubes: rings, vertices and meshes ----------------------------------------------------------

// Contraction: the belly's front end retreats towards the origin and the belly thickens; the
// tendon in front of it stretches to keep the insertion in place.
constexpr float kRetreat = 0.2f, kThicken = 1.55f, kWiden = 1.12f;

// One ring of a muscle's tube at length u. Where the muscle lies on the globe its section follows
// the sphere across its width (the tendon wraps the globe); away from it the section is flat.
void ringAt(const MuscleSpec& m, float u, float bellyStart, float scaleW, float scaleT, Vec3* pts, Vec3* nrm,
            Section& sec) {
    sec = sectionAt(m, u, bellyStart);
    const float fleshy = 1 - sec.tendon;
    const float w = sec.width * lv::lerp(1.f, scaleW, fleshy), t = sec.thickness * lv::lerp(1.f, scaleT, fleshy);
    const Vec3 c = m.curve.at(u), T = m.curve.tangent(u);
    const Vec3 radial = c.normalized();
    const Vec3 N = (radial - T * lv::dot(radial, T)).normalized();
    const Vec3 B = lv::cross(T, N).normalized();
    const float r = c.length();
    const float onGlobe = 1 - smoothstep(kWrap, kWrap + 0.02f, r);
    // The inner face rests on the globe where the muscle wraps it.
    const Vec3 centre = c + N * (t * 0.5f - 0.003f);
    // A flattened, slightly squarish section: the same shape for every ring.
    struct Around {
        float cw[kTubeAround], sw[kTubeAround], ex[kTubeAround], ey[kTubeAround];
    };
    static const Around around = [] {
        Around o;
        for (int k = 0; k < kTubeAround; ++k) {
            const float a = 2 * kPi * k / kTubeAround;
            o.cw[k] = std::cos(a);
            o.sw[k] = std::sin(a);
            o.ex[k] = std::copysign(std::pow(std::abs(o.cw[k]), 0.8f), o.cw[k]);
            o.ey[k] = std::copysign(std::pow(std::abs(o.sw[k]), 0.8f), o.sw[k]);
        }
        return o;
    }();
    for (int k = 0; k < kTubeAround; ++k) {
        const float cw = around.cw[k], sw = around.sw[k], ex = around.ex[k], ey = around.ey[k];
        const Vec3 flat = centre + B * (ex * w * 0.5f) + N * (ey * t * 0.5f);
        const Vec3 flatNormal = (B * (cw / std::max(w, 1e-4f)) + N * (sw / std::max(t, 1e-4f))).normalized();
        if (onGlobe <= 0) {
            pts[k] = flat;
            nrm[k] = flatNormal;
            continue;
        }
        const Vec3 dir = (c + B * (ex * w * 0.5f)).normalized();
        const Vec3 curved = dir * (r + t * 0.5f - 0.003f + ey * t * 0.5f);
        const Vec3 across = (B - dir * lv::dot(B, dir)).normalized();
        const Vec3 curvedNormal =
            (across * (cw / std::max(w, 1e-4f)) + dir * (sw / std::max(t, 1e-4f))).normalized();
        pts[k] = lv::lerp(flat, curved, onGlobe);
        nrm[k] = lv::lerp(flatNormal, curvedNormal, onGlobe).normalized();
    }
}

// A tube's vertices: kTubeRings + 1 rings of kTubeAround, then the centres of its two end caps.
struct TubeVertices {
    std::vector<Vec3> positions, normals, deltaPositions, deltaNormals;
    std::vector<Color> colors;
    std::vector<bool> belly; // per ring
};

// Colours only when asked for: a posed model keeps the colours it was made with.
void tubeVertices(const MuscleSpec& m, uint32_t seed, TubeVertices& out, bool withColours = true) {
    out = {};
    const float contractedStart = m.bellyStart + kRetreat * (m.bellyEnd - m.bellyStart);
    Vec3 pts[kTubeAround], nrm[kTubeAround], pts2[kTubeAround], nrm2[kTubeAround];
    for (int i = 0; i <= kTubeRings; ++i) {
        const float u = float(i) / kTubeRings;
        Section sec;
        ringAt(m, u, m.bellyStart, 1, 1, pts, nrm, sec);
        // Where the ring goes when the muscle pulls.
        const float u2 = u < m.bellyStart
                             ? u * contractedStart / m.bellyStart
                             : contractedStart + (u - m.bellyStart) * (1 - contractedStart) / (1 - m.bellyStart);
        Section sec2;
        ringAt(m, u2, contractedStart, kWiden, kThicken, pts2, nrm2, sec2);
        for (int k = 0; k < kTubeAround; ++k) {
            out.positions.push_back(pts[k]);
            out.normals.push_back(nrm[k]);
            out.deltaPositions.push_back(pts2[k] - pts[k]);
            out.deltaNormals.push_back(nrm2[k] - nrm[k]);
            if (!withColours) continue;
            const float fibre = periodicNoise(float(k) * 2.f, u * 30.f, kTubeAround * 2, seed);
            const Color flesh = scaled(Color{0.70f, 0.17f, 0.15f, 1}, 0.9f + 0.12f * fibre);
            const Color tendon{0.93f, 0.88f, 0.80f, 1};
            out.colors.push_back(mix(flesh, tendon, smoothstep(0.2f, 0.9f, sec.tendon)));
        }
        out.belly.push_back(sec.tendon < 0.5f && u >= m.bellyStart && u <= m.bellyEnd);
    }
    // End caps: their centres, at rest and pulled.
    for (int end : {0, kTubeRings}) {
        Vec3 c{}, c2{};
        for (int k = 0; k < kTubeAround; ++k) {
            c += out.positions[size_t(end * kTubeAround + k)];
            c2 += out.positions[size_t(end * kTubeAround + k)] + out.deltaPositions[size_t(end * kTubeAround + k)];
        }
        c = c / float(kTubeAround);
        c2 = c2 / float(kTubeAround);
        out.positions.push_back(c);
        out.normals.push_back(m.curve.tangent(end == 0 ? 0.f : 1.f) * (end == 0 ? -1.f : 1.f));
        out.deltaPositions.push_back(c2 - c);
        out.deltaNormals.push_back(Vec3{});
        if (withColours) out.colors.push_back(out.colors[size_t(end * kTubeAround)]);
    }
}

void addTube(MeshBuilder& b, size_t slot, const MuscleSpec& m, MusclePart& part, lv::Mesh::BlendShape& shape,
             uint32_t seed) {
    TubeVertices tv;
    tubeVertices(m, seed, tv);
    std::vector<std::vector<uint32_t>> grid;
    for (int i = 0; i <= kTubeRings; ++i) {
        std::vector<uint32_t> row;
        for (int k = 0; k < kTubeAround; ++k) {
            const size_t j = size_t(i * kTubeAround + k);
            row.push_back(b.vertex(tv.positions[j], tv.normals[j], {float(k) / kTubeAround, float(i) / kTubeRings},
                                   tv.colors[j]));
        }
        grid.push_back(row);
        part.rings.push_back(row);
        part.belly.push_back(tv.belly[size_t(i)]);
    }
    for (int i = 0; i < kTubeRings; ++i)
        for (int k = 0; k < kTubeAround; ++k) {
            int k2 = (k + 1) % kTubeAround;
            b.quadFacing(slot, grid[i][k], grid[i][k2], grid[i + 1][k2], grid[i + 1][k],
                         b.mesh().normals[grid[i][k]] + b.mesh().normals[grid[i + 1][k2]]);
        }
    const size_t caps = size_t((kTubeRings + 1) * kTubeAround);
    for (int e = 0; e < 2; ++e) {
        const int end = e == 0 ? 0 : kTubeRings;
        const Vec3 out = tv.normals[caps + size_t(e)];
        uint32_t centre = b.vertex(tv.positions[caps + size_t(e)], out, {0.5f, float(end) / kTubeRings},
                                   tv.colors[caps + size_t(e)]);
        for (int k = 0; k < kTubeAround; ++k)
            b.triangleFacing(slot, centre, grid[end][k], grid[end][(k + 1) % kTubeAround], out);
    }
    shape.deltaPositions = tv.deltaPositions;
    shape.deltaNormals = tv.deltaNormals;
}

// ---- Optic nerve, colliders and tori ------------------------------------------------------------

// The optic nerve's rings from `start` on the back of the globe to the apex: a gentle S, as the
// nerve has slack for the eye's turns.
void nerveRings(Vec3 start, std::vector<Vec3>& positions, std::vector<Vec3>& normals) {
    std::vector<Vec3> path{start};
    for (int i = 1; i <= 16; ++i) {
        float t = float(i) / 16;
        path.push_back(lv::lerp(start, kApex, t) + Vec3{0.012f * std::sin(t * 2 * kPi), 0.006f * std::sin(t * kPi), 0});
    }
    Curve c(path);
    positions.clear();
    normals.clear();
    for (int i = 0; i <= kNerveRings; ++i) {
        float u = float(i) / kNerveRings;
        Vec3 p = c.at(u), T = c.tangent(u);
        Vec3 B = lv::cross(T, Vec3::up()).normalized(), N = lv::cross(B, T);
        for (int k = 0; k < kNerveAround; ++k) {
            float a = 2 * kPi * k / kNerveAround;
            Vec3 n = B * std::cos(a) + N * std::sin(a);
            positions.push_back(p + n * kNerveRadius);
            normals.push_back(n);
        }
    }
}

// The capsule along a muscle's belly.
MuscleCollider colliderFor(const MuscleSpec& m, float radius) {
    const float a = m.bellyStart, z = m.bellyEnd;
    return {m.name, m.curve.at(a + 0.1f * (z - a)), m.curve.at(z - 0.05f * (z - a)), radius};
}

// A torus around `axis` through `centre`, for the annulus and the trochlea.
void addTorus(MeshBuilder& b, size_t slot, Vec3 centre, Vec3 axis, float major, float minor, Color col) {
    Vec3 a = axis.normalized();
    Vec3 u = lv::cross(a, std::abs(a.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized();
    Vec3 v = lv::cross(a, u);
    const int n = 24, m = 10;
    std::vector<std::vector<uint32_t>> grid;
    for (int i = 0; i < n; ++i) {
        float t = 2 * kPi * i / n;
        Vec3 dir = u * std::cos(t) + v * std::sin(t);
        std::vector<uint32_t> row;
        for (int j = 0; j < m; ++j) {
            float p = 2 * kPi * j / m;
            Vec3 nn = dir * std::cos(p) + a * std::sin(p);
            row.push_back(b.vertex(centre + dir * major + nn * minor, nn, {float(i) / n, float(j) / m}, col));
        }
        grid.push_back(row);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            uint32_t p0 = grid[i][j], p1 = grid[(i + 1) % n][j], p2 = grid[(i + 1) % n][(j + 1) % m],
                     p3 = grid[i][(j + 1) % m];
            b.quadFacing(slot, p0, p1, p2, p3, b.mesh().normals[p0] + b.mesh().normals[p2]);
        }
}

} // namespace

// ---- Slots, blend shapes and the model ----------------------------------------------------------

size_t muscleSlot(const std::string& muscle) {
    for (size_t i = 0; i < kMuscleSlotOrder.size(); ++i)
        if (muscle == kMuscleSlotOrder[i]) return 3 + i;
    throw std::invalid_argument("no such muscle: " + muscle);
}

size_t muscleBlendShape(const std::string& muscle) {
    for (size_t i = 0; i < kMuscleBlendShapeOrder.size(); ++i)
        if (muscle == kMuscleBlendShapeOrder[i]) return i;
    throw std::invalid_argument("no such muscle: " + muscle);
}

MuscleModel mirroredMuscleModel(const MuscleModel& right) {
    MuscleModel left = right;
    left.mesh = std::make_shared<lv::Mesh>(*right.mesh);
    left.mesh->name = "Left Eye Muscles";
    mirrorX(*left.mesh);
    for (auto& c : left.colliders) {
        c.pointA.x = -c.pointA.x;
        c.pointB.x = -c.pointB.x;
    }
    if (right.layout) {
        auto layout = std::make_shared<MuscleLayout>(*right.layout);
        layout->mirrored = !right.layout->mirrored;
        left.layout = layout;
    }
    return left;
}

MuscleModel makeMuscleModel(bool leftEye) {
    if (leftEye) return mirroredMuscleModel(makeMuscleModel(false));
    MuscleModel model;
    auto layout = std::make_shared<MuscleLayout>();
    model.mesh = std::make_shared<lv::Mesh>();
    lv::Mesh& mesh = *model.mesh;
    mesh.name = "Right Eye Muscles";
    MeshBuilder b(mesh, kMuscleSlotCount);
    const Color white{1, 1, 1, 1};

    // Globe: a sphere with the iris painted on (globe texture: longitude u, polar angle v).
    {
        const int rings = 28, seg = 48;
        std::vector<std::vector<uint32_t>> grid;
        uint32_t front = b.vertex({0, 0, kEyeRadius}, Vec3::forward(), {0.5f, 0.f}, white);
        for (int i = 1; i < rings; ++i) {
            float theta = kPi * float(i) / rings;
            std::vector<uint32_t> row;
            for (int j = 0; j <= seg; ++j) {
                float phi = 2 * kPi * j / seg;
                Vec3 n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
                row.push_back(b.vertex(n * kEyeRadius, n, {float(j) / seg, theta / kPi}, white));
            }
            grid.push_back(row);
        }
        uint32_t back = b.vertex({0, 0, -kEyeRadius}, {0, 0, -1}, {0.5f, 1.f}, white);
        for (int j = 0; j < seg; ++j) {
            b.triangleFacing(0, front, grid[0][j], grid[0][j + 1], Vec3::forward());
            b.triangleFacing(0, back, grid.back()[j], grid.back()[j + 1], {0, 0, -1});
        }
        for (size_t i = 0; i + 1 < grid.size(); ++i)
            for (int j = 0; j < seg; ++j)
                b.quadFacing(0, grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j],
                             mesh.positions[grid[i][j]] + mesh.positions[grid[i + 1][j + 1]]);
    }
    // Cornea: a clear cap over the painted iris.
    {
        const float rimRho = 0.0612f, rimZ = 0.1035f, h = kCorneaApexZ - rimZ;
        const float rc = (rimRho * rimRho + h * h) / (2 * h);
        const Vec3 c{0, 0, kCorneaApexZ - rc};
        const float thetaMax = std::asin(rimRho / rc);
        uint32_t apex = b.vertex({0, 0, kCorneaApexZ}, Vec3::forward(), {0.5f, 0.5f}, white);
        std::vector<uint32_t> prev;
        const int seg = 36;
        for (int i = 1; i <= 6; ++i) {
            float theta = thetaMax * float(i) / 6;
            std::vector<uint32_t> row;
            for (int j = 0; j < seg; ++j) {
                float phi = 2 * kPi * j / seg;
                Vec3 n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
                row.push_back(b.vertex(c + n * rc, n, {0.5f + 0.5f * n.x, 0.5f + 0.5f * n.y}, white));
            }
            for (int j = 0; j < seg; ++j) {
                int k = (j + 1) % seg;
                if (prev.empty())
                    b.triangleFacing(1, apex, row[j], row[k], Vec3::forward());
                else
                    b.quadFacing(1, prev[j], prev[k], row[k], row[j], mesh.positions[row[j]] - c);
            }
            prev = row;
        }
    }
    // The globe and the cornea turn with the eye.
    layout->globePositions = mesh.positions;
    layout->globeNormals = mesh.normals;

    // Connective parts: the optic nerve from the back of the globe to the apex, the annulus
    // around it there, and the trochlea.
    {
        const Color sheath{0.95f, 0.9f, 0.78f, 1};
        layout->nerveStart = Vec3{-0.03f, -0.005f, -0.116f};
        layout->nerveFirst = b.vertexCount();
        std::vector<Vec3> positions, normals;
        nerveRings(layout->nerveStart, positions, normals);
        std::vector<std::vector<uint32_t>> grid;
        for (int i = 0; i <= kNerveRings; ++i) {
            std::vector<uint32_t> row;
            for (int k = 0; k < kNerveAround; ++k) {
                const size_t j = size_t(i * kNerveAround + k);
                row.push_back(b.vertex(positions[j], normals[j],
                                       {float(k) / kNerveAround, float(i) / kNerveRings}, sheath));
            }
            grid.push_back(row);
        }
        for (int i = 0; i < kNerveRings; ++i)
            for (int k = 0; k < kNerveAround; ++k) {
                int k2 = (k + 1) % kNerveAround;
                b.quadFacing(2, grid[i][k], grid[i][k2], grid[i + 1][k2], grid[i + 1][k],
                             mesh.normals[grid[i][k]] + mesh.normals[grid[i + 1][k2]]);
            }
        addTorus(b, 2, kApex, (kApex - positions[size_t((kNerveRings - 1) * kNerveAround)]).normalized(), 0.036f,
                 0.009f, Color{0.9f, 0.84f, 0.74f, 1});
    }

    // Muscles, each with its own blend shape.
    std::vector<lv::Mesh::BlendShape> shapes(6);
    for (size_t i = 0; i < 6; ++i) shapes[i].name = kMuscleBlendShapeOrder[i];
    struct Placed {
        size_t shape;
        uint32_t first;
        lv::Mesh::BlendShape deltas;
    };
    std::vector<Placed> placed;
    for (MuscleLayout::Plan p : rightEyeMuscles()) {
        const MuscleSpec m = specFor(p, p.insertion);
        p.slot = muscleSlot(p.name);
        p.shape = muscleBlendShape(p.name);
        p.seed = uint32_t(p.slot) * 31u;
        p.firstVertex = b.vertexCount();
        MusclePart part;
        part.name = m.name;
        Placed d{p.shape, p.firstVertex, {}};
        addTube(b, p.slot, m, part, d.deltas, p.seed);
        placed.push_back(std::move(d));
        model.parts.push_back(std::move(part));

        // The touch target: a capsule along the belly.
        float radius = 0;
        for (float u = m.bellyStart; u <= m.bellyEnd; u += 0.05f) {
            Section sec = sectionAt(m, u, m.bellyStart);
            radius = std::max(radius, 0.5f * std::max(sec.width, sec.thickness));
        }
        p.colliderRadius = radius * 0.8f + 0.01f;
        model.colliders.push_back(colliderFor(m, p.colliderRadius));
        if (m.pulley >= 0)
            addTorus(b, 2, kTrochlea, m.curve.tangent(m.pulley), 0.016f, 0.0055f,
                     Color{0.9f, 0.86f, 0.78f, 1});
        layout->muscles.push_back(p);
    }
    for (auto& s : shapes) {
        s.deltaPositions.assign(mesh.positions.size(), Vec3{});
        s.deltaNormals.assign(mesh.positions.size(), Vec3{});
    }
    for (const Placed& d : placed)
        for (size_t k = 0; k < d.deltas.deltaPositions.size(); ++k) {
            shapes[d.shape].deltaPositions[d.first + k] = d.deltas.deltaPositions[k];
            shapes[d.shape].deltaNormals[d.first + k] = d.deltas.deltaNormals[k];
        }
    for (auto& s : shapes) mesh.blendShapes.push_back(std::move(s));
    model.layout = layout;
    return model;
}

// ---- Posing and the frame step ------------------------------------------------------------------

void poseMuscleModel(const MuscleLayout& layout, lv::Quat globe, lv::Mesh& mesh,
                     std::vector<MuscleCollider>* colliders) {
    // Everything is worked out in the right eye's frame; a mirrored model turns the mirrored way
    // and mirrors what comes out.
    const lv::Quat q = layout.mirrored ? lv::Quat{globe.x, -globe.y, -globe.z, globe.w} : globe;
    const float side = layout.mirrored ? -1.f : 1.f;
    auto out = [side](Vec3 v) { return Vec3{v.x * side, v.y, v.z}; };
    for (size_t i = 0; i < layout.globePositions.size() && i < mesh.positions.size(); ++i) {
        mesh.positions[i] = out(lv::rotate(q, layout.globePositions[i]));
        mesh.normals[i] = out(lv::rotate(q, layout.globeNormals[i]));
    }
    {
        std::vector<Vec3> positions, normals;
        nerveRings(lv::rotate(q, layout.nerveStart), positions, normals);
        for (size_t k = 0; k < positions.size() && layout.nerveFirst + k < mesh.positions.size(); ++k) {
            mesh.positions[layout.nerveFirst + k] = out(positions[k]);
            mesh.normals[layout.nerveFirst + k] = out(normals[k]);
        }
    }
    if (colliders) colliders->clear();
    TubeVertices tv;
    for (const MuscleLayout::Plan& p : layout.muscles) {
        const MuscleSpec m = specFor(p, lv::rotate(q, p.insertion));
        tubeVertices(m, p.seed, tv, false);
        if (p.firstVertex + tv.positions.size() > mesh.positions.size() || p.shape >= mesh.blendShapes.size())
            continue;
        lv::Mesh::BlendShape& shape = mesh.blendShapes[p.shape];
        for (size_t k = 0; k < tv.positions.size(); ++k) {
            const size_t v = p.firstVertex + k;
            mesh.positions[v] = out(tv.positions[k]);
            mesh.normals[v] = out(tv.normals[k]);
            if (v < shape.deltaPositions.size()) shape.deltaPositions[v] = out(tv.deltaPositions[k]);
            if (v < shape.deltaNormals.size()) shape.deltaNormals[v] = out(tv.deltaNormals[k]);
        }
        if (colliders) {
            MuscleCollider c = colliderFor(m, p.colliderRadius);
            c.pointA = out(c.pointA);
            c.pointB = out(c.pointB);
            colliders->push_back(c);
        }
    }
    ++mesh.vertexVersion; // the triangles stay
}

void placeMuscleCollider(lv::GameObject& o, const MuscleCollider& c) {
    const Vec3 along = c.pointA - c.pointB; // from the origin towards the insertion
    const float half = along.length() * 0.5f;
    o.localPosition = (c.pointA + c.pointB) * 0.5f;
    o.localRotation = lv::lookRotation(along);
    auto* cap = o.getComponent<lv::CapsuleCollider>();
    if (!cap) cap = o.addComponent<lv::CapsuleCollider>();
    cap->pointA = {0, 0, -half};
    cap->pointB = {0, 0, half};
    cap->radius = c.radius;
}

void MusclePaths::lateUpdate() {
    if (!globe || !mesh || !layout) return;
    const lv::Quat q = globe->localRotation;
    if (posed_ && std::abs(lv::dot(q, *posed_)) > 1 - 1e-7f) return;
    posed_ = q;
    std::vector<MuscleCollider> placedColliders;
    poseMuscleModel(*layout, q, *mesh, &placedColliders);
    for (size_t i = 0; i < placedColliders.size() && i < colliders.size(); ++i)
        if (colliders[i]) placeMuscleCollider(*colliders[i], placedColliders[i]);
}

// ---- Materials ----------------------------------------------------------------------------------

MuscleMaterials makeMuscleMaterials(std::shared_ptr<lv::Texture> globeTexture) {
    MuscleMaterials out;
    auto lit = [](std::string name, Color c, float gloss, float spec, float wrap) {
        auto m = std::make_shared<lv::Material>();
        m->name = std::move(name);
        m->color = c;
        m->floats = {{"_Glossiness", gloss}, {"_Specular", spec}, {"_Wrap", wrap}, {"_Rim", 0.1f}};
        return m;
    };
    auto globe = lit("Muscle View Globe", {1, 1, 1, 1}, 0.65f, 0.3f, 0.3f);
    globe->texture = std::move(globeTexture);
    auto cornea = makeCorneaMaterial();
    cornea->name = "Muscle View Cornea";
    cornea->renderQueue = 3002;
    out.eyeMaterial = cornea;
    out.model = {globe, cornea, lit("Connective Tissue", {1, 1, 1, 1}, 0.45f, 0.2f, 0.35f)};
    for (const char* name : kMuscleSlotOrder)
        out.model.push_back(lit(std::string(name), {1.f, 0.93f, 0.92f, 1}, 0.5f, 0.22f, 0.35f));

    // Overlays: nothing on the globe's slots; the muscles' slots start invisible (alpha 0) and
    // are tinted and faded by the eye as the muscles work.
    for (size_t i = 0; i < kMuscleSlotCount; ++i) {
        auto h = std::make_shared<lv::Material>();
        h->shader = "additive";
        h->renderQueue = 3001;
        h->floats["_Cull"] = 2;
        auto d = std::make_shared<lv::Material>();
        d->shader = "unlit";
        d->renderQueue = 3001;
        if (i < 3) {
            h->name = "Highlight (none)";
            h->color = {0, 0, 0, 0};
            d->name = "Darkening (none)";
            d->color = {0, 0, 0, 0};
        } else {
            h->name = std::string("Highlight ") + kMuscleSlotOrder[i - 3];
            h->color = {1.f, 0.82f, 0.32f, 0.f};
            d->name = std::string("Darkening ") + kMuscleSlotOrder[i - 3];
            d->color = {0.07f, 0.05f, 0.12f, 0.f};
        }
        out.highlight.push_back(h);
        out.darkening.push_back(d);
    }
    return out;
}

} // namespace scene::anatomy
