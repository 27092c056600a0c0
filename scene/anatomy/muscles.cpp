#include "scene/anatomy/muscles.hpp"

#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/geometry.hpp"

#include <cmath>
#include <stdexcept>

namespace scene::anatomy {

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
        float t = lv::clamp01(u) * length();
        size_t i = 1;
        while (i + 1 < s.size() && s[i] < t) ++i;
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

Section sectionAt(const MuscleSpec& m, float u, float bellyStart) {
    float bellyEnd = m.bellyEnd;
    Section s;
    if (u < bellyStart) {
        float t = u / bellyStart;
        s.width = lv::lerp(m.tendonWidth + m.fanWidth, m.tendonWidth, std::sqrt(t));
        s.thickness = 0.0045f;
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

std::vector<MuscleSpec> rightEyeMuscles() {
    const float wrap = kEyeRadius + 0.003f;
    std::vector<MuscleSpec> out;
    auto rectus = [&](const char* name, float mm, float dx, float dy, Vec3 origin, float tendonMm,
                      float width) {
        std::vector<Vec3> path;
        wrapToward(path, rectusInsertion(mm, dx, dy), origin, wrap);
        straightTo(path, origin);
        Curve c(path);
        float bellyStart = std::min(0.45f, tendonMm * 0.01f / c.length());
        out.push_back({name, c, bellyStart, 0.86f, width, width * 1.05f, 0.035f, 0.038f});
    };
    rectus("LateralRectus", 6.9f, 1, 0, kApex + Vec3{0.035f, 0, 0.01f}, 8.8f, 0.092f);
    rectus("MedialRectus", 5.5f, -1, 0, kApex + Vec3{-0.03f, 0, 0}, 3.7f, 0.103f);
    rectus("SuperiorRectus", 7.7f, 0.12f, 1, kApex + Vec3{0.005f, 0.035f, 0}, 5.8f, 0.108f);
    rectus("InferiorRectus", 6.5f, -0.08f, -1, kApex + Vec3{0, -0.035f, 0}, 5.5f, 0.098f);

    // Superior oblique: insertion behind the equator on the upper outer globe, over the globe to
    // the trochlea, then back along the upper inner orbit to its origin above the annulus.
    {
        Vec3 insertion = Vec3{0.45f, 0.6f, -0.66f}.normalized() * kEyeRadius;
        std::vector<Vec3> path;
        wrapToward(path, insertion, kTrochlea, wrap);
        straightTo(path, kTrochlea, 0.008f);
        float toPulley = 0;
        {
            Curve c(path);
            toPulley = c.length();
        }
        straightTo(path, kApex + Vec3{-0.02f, 0.05f, 0.01f});
        Curve c(path);
        float pulley = toPulley / c.length();
        MuscleSpec m{"SuperiorOblique", c, pulley + 0.1f / c.length(), 0.93f, 0.02f, 0.05f, 0.02f, 0.034f};
        m.fanWidth = 0.07f;
        m.pulley = pulley;
        out.push_back(m);
    }
    // Inferior oblique: from the lower outer back of the globe, under it, to the front of the
    // orbital floor near the nose.
    {
        Vec3 insertion = Vec3{0.62f, -0.12f, -0.77f}.normalized() * kEyeRadius;
        std::vector<Vec3> path;
        wrapToward(path, insertion, kInferiorObliqueOrigin, wrap);
        straightTo(path, kInferiorObliqueOrigin);
        Curve c(path);
        out.push_back({"InferiorOblique", c, 0.06f, 0.95f, 0.06f, 0.065f, 0.03f, 0.03f});
    }
    return out;
}

// Contraction: the belly's front end retreats towards the origin and the belly thickens; the
// tendon in front of it stretches to keep the insertion in place.
constexpr float kRetreat = 0.2f, kThicken = 1.55f, kWiden = 1.12f;

void addTube(MeshBuilder& b, size_t slot, const MuscleSpec& m, MusclePart& part, lv::Mesh::BlendShape& shape,
             uint32_t seed) {
    const int rings = 44, around = 14;
    const float contractedStart = m.bellyStart + kRetreat * (m.bellyEnd - m.bellyStart);
    auto ringPoints = [&](float u, float bellyStart, float scaleW, float scaleT, std::vector<Vec3>& pts,
                          std::vector<Vec3>& nrm, Section& sec) {
        sec = sectionAt(m, u, bellyStart);
        float fleshy = 1 - sec.tendon;
        float w = sec.width * lv::lerp(1.f, scaleW, fleshy),
              t = sec.thickness * lv::lerp(1.f, scaleT, fleshy);
        Vec3 c = m.curve.at(u), T = m.curve.tangent(u);
        Vec3 radial = c.normalized();
        Vec3 N = (radial - T * lv::dot(radial, T)).normalized();
        Vec3 B = lv::cross(T, N).normalized();
        // The inner face rests on the globe where the muscle wraps it.
        Vec3 centre = c + N * (t * 0.5f - 0.003f);
        pts.clear();
        nrm.clear();
        for (int k = 0; k < around; ++k) {
            float a = 2 * kPi * k / around;
            float cw = std::cos(a), sw = std::sin(a);
            // A flattened, slightly squarish section.
            float ex = std::copysign(std::pow(std::abs(cw), 0.8f), cw),
                  ey = std::copysign(std::pow(std::abs(sw), 0.8f), sw);
            pts.push_back(centre + B * (ex * w * 0.5f) + N * (ey * t * 0.5f));
            nrm.push_back((B * (cw / std::max(w, 1e-4f)) + N * (sw / std::max(t, 1e-4f))).normalized());
        }
    };
    std::vector<std::vector<uint32_t>> grid;
    std::vector<Vec3> pts, nrm, pts2, nrm2;
    for (int i = 0; i <= rings; ++i) {
        float u = float(i) / rings;
        Section sec;
        ringPoints(u, m.bellyStart, 1, 1, pts, nrm, sec);
        // Where the ring goes when the muscle pulls.
        float u2;
        if (u < m.bellyStart)
            u2 = u * contractedStart / m.bellyStart;
        else
            u2 = contractedStart + (u - m.bellyStart) * (1 - contractedStart) / (1 - m.bellyStart);
        Section sec2;
        ringPoints(u2, contractedStart, kWiden, kThicken, pts2, nrm2, sec2);
        std::vector<uint32_t> row;
        for (int k = 0; k < around; ++k) {
            float fibre = periodicNoise(float(k) * 2.f, u * 30.f, around * 2, seed);
            Color flesh = scaled(Color{0.70f, 0.17f, 0.15f, 1}, 0.9f + 0.12f * fibre);
            Color tendon{0.93f, 0.88f, 0.80f, 1};
            Color col = mix(flesh, tendon, smoothstep(0.2f, 0.9f, sec.tendon));
            uint32_t v = b.vertex(pts[k], nrm[k], {float(k) / around, u}, col);
            row.push_back(v);
        }
        grid.push_back(row);
        part.rings.push_back(row);
        part.belly.push_back(sec.tendon < 0.5f && u >= m.bellyStart && u <= m.bellyEnd);
        // Deltas are filled once the mesh has its final vertex count (below, via the caller).
        for (int k = 0; k < around; ++k) shape.deltaPositions.push_back(pts2[k] - pts[k]);
    }
    for (int i = 0; i < rings; ++i)
        for (int k = 0; k < around; ++k) {
            int k2 = (k + 1) % around;
            b.quadFacing(slot, grid[i][k], grid[i][k2], grid[i + 1][k2], grid[i + 1][k],
                         b.mesh().normals[grid[i][k]] + b.mesh().normals[grid[i + 1][k2]]);
        }
    // End caps.
    for (int end : {0, rings}) {
        Vec3 c{};
        for (uint32_t v : grid[end]) c += b.mesh().positions[v];
        c = c / float(around);
        Vec3 out = m.curve.tangent(end == 0 ? 0.f : 1.f) * (end == 0 ? -1.f : 1.f);
        uint32_t centre = b.vertex(c, out, {0.5f, float(end) / rings}, b.mesh().colors[grid[end][0]]);
        for (int k = 0; k < around; ++k)
            b.triangleFacing(slot, centre, grid[end][k], grid[end][(k + 1) % around], out);
        shape.deltaPositions.push_back(Vec3{});
    }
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
    return left;
}

MuscleModel makeMuscleModel(bool leftEye) {
    if (leftEye) return mirroredMuscleModel(makeMuscleModel(false));
    MuscleModel model;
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
    // Connective parts: the optic nerve from the back of the globe to the apex, the annulus
    // around it there, and the trochlea.
    {
        const Color sheath{0.95f, 0.9f, 0.78f, 1};
        std::vector<Vec3> path{Vec3{-0.03f, -0.005f, -0.116f}};
        // A gentle S, as the nerve has slack for the eye's turns.
        for (int i = 1; i <= 16; ++i) {
            float t = float(i) / 16;
            Vec3 p = lv::lerp(path[0], kApex, t) +
                     Vec3{0.012f * std::sin(t * 2 * kPi), 0.006f * std::sin(t * kPi), 0};
            path.push_back(p);
        }
        Curve c(path);
        const int rings = 16, around = 14;
        std::vector<std::vector<uint32_t>> grid;
        for (int i = 0; i <= rings; ++i) {
            float u = float(i) / rings;
            Vec3 p = c.at(u), T = c.tangent(u);
            Vec3 B = lv::cross(T, Vec3::up()).normalized(), N = lv::cross(B, T);
            std::vector<uint32_t> row;
            for (int k = 0; k < around; ++k) {
                float a = 2 * kPi * k / around;
                Vec3 n = B * std::cos(a) + N * std::sin(a);
                row.push_back(b.vertex(p + n * 0.018f, n, {float(k) / around, u}, sheath));
            }
            grid.push_back(row);
        }
        for (int i = 0; i < rings; ++i)
            for (int k = 0; k < around; ++k) {
                int k2 = (k + 1) % around;
                b.quadFacing(2, grid[i][k], grid[i][k2], grid[i + 1][k2], grid[i + 1][k],
                             mesh.normals[grid[i][k]] + mesh.normals[grid[i + 1][k2]]);
            }
        addTorus(b, 2, kApex, c.tangent(1.f), 0.036f, 0.009f, Color{0.9f, 0.84f, 0.74f, 1});
    }

    // Muscles. Blend shapes are created now (sized later) so that each muscle's deltas can be
    // gathered while its tube is built.
    auto specs = rightEyeMuscles();
    std::vector<lv::Mesh::BlendShape> shapes(6);
    for (size_t i = 0; i < 6; ++i) shapes[i].name = kMuscleBlendShapeOrder[i];
    for (const MuscleSpec& m : specs) {
        size_t slot = muscleSlot(m.name), shapeIndex = muscleBlendShape(m.name);
        MusclePart part;
        part.name = m.name;
        lv::Mesh::BlendShape local;
        uint32_t first = b.vertexCount();
        addTube(b, slot, m, part, local, uint32_t(slot) * 31u);
        // Place this muscle's deltas at its vertices in its own blend shape.
        auto& s = shapes[shapeIndex];
        s.deltaPositions.resize(b.vertexCount(), Vec3{});
        for (size_t k = 0; k < local.deltaPositions.size(); ++k)
            s.deltaPositions[first + k] = local.deltaPositions[k];
        model.parts.push_back(std::move(part));

        // The touch target: a capsule along the belly.
        float a = m.bellyStart, z = m.bellyEnd;
        float radius = 0;
        for (float u = a; u <= z; u += 0.05f) {
            Section sec = sectionAt(m, u, m.bellyStart);
            radius = std::max(radius, 0.5f * std::max(sec.width, sec.thickness));
        }
        Vec3 pa = m.curve.at(a + 0.1f * (z - a)), pb = m.curve.at(z - 0.05f * (z - a));
        model.colliders.push_back({m.name, pa, pb, radius * 0.8f + 0.01f});
        if (m.pulley >= 0)
            addTorus(b, 2, kTrochlea, m.curve.tangent(m.pulley), 0.016f, 0.0055f,
                     Color{0.9f, 0.86f, 0.78f, 1});
    }
    for (auto& s : shapes) {
        s.deltaPositions.resize(mesh.positions.size(), Vec3{});
        s.deltaNormals.assign(mesh.positions.size(), Vec3{});
        mesh.blendShapes.push_back(std::move(s));
    }
    for (size_t i = 0; i < mesh.blendShapes.size(); ++i) computeBlendShapeNormals(mesh, i);
    return model;
}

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
