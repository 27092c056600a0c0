#include "scene/anatomy/eye.hpp"

#include "app/view_constants.hpp"
#include "scene/anatomy/geometry.hpp"

#include <cmath>
#include <random>

namespace scene::anatomy {

namespace {
// ---- The eyeball mesh ---------------------------------------------------------------------------

constexpr float kPi = 3.14159265f;
// Around the optical axis: the eye is seldom more than a few dozen pixels across, and a 48-gon
// keeps its outline round when the muscle view's camera comes close.
constexpr int kSegments = 48;
constexpr float kLimbusTheta = 0.5236f; // asin(iris radius / eye radius): 30 degrees

// Depth of the iris surface as a function of u (0 at the pupil edge, 1 at the limbus): a shallow
// cone whose pupil margin sits a little forward, as the lens pushes it.
float irisZ(float u) {
    return 0.0985f + 0.003f * (1.f - u) * (1.f - u);
}

Vec3 onSphere(float r, float theta, float phi) {
    return {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
}
} // namespace

std::shared_ptr<lv::Mesh> makeEyeballMesh(EyeballLayout* layout) {
    auto mesh = std::make_shared<lv::Mesh>();
    mesh->name = "Eyeball";
    MeshBuilder b(*mesh, EyeballSlots::Count);
    const Color white{1, 1, 1, 1};

    // Sclera: from the limbus to the back pole, with a narrow lip that turns in to meet the iris.
    // Only the front shows between the lids; the back is seen only in the muscle view, as an
    // outline against the muscles, so its rings are wider apart.
    {
        const int rings = 16;
        std::vector<std::vector<uint32_t>> grid;
        // The lip: a ring just inside the limbus.
        {
            std::vector<uint32_t> row;
            for (int j = 0; j <= kSegments; ++j) {
                float phi = 2 * kPi * j / kSegments;
                Vec3 p{0.0598f * std::cos(phi), 0.0598f * std::sin(phi), irisZ(1.f) + 0.0008f};
                Vec3 n = Vec3{p.x, p.y, 0.02f}.normalized();
                row.push_back(b.vertex(p, n, {float(j) / kSegments, kLimbusTheta / kPi * 0.98f}, white));
            }
            grid.push_back(row);
        }
        for (int i = 0; i < rings; ++i) {
            float t = float(i) / rings;
            // Denser rings near the front, where the sclera is seen.
            float theta = kLimbusTheta + (kPi - kLimbusTheta) * (0.6f * t + 0.4f * t * t);
            std::vector<uint32_t> row;
            for (int j = 0; j <= kSegments; ++j) {
                float phi = 2 * kPi * j / kSegments;
                Vec3 p = onSphere(kEyeRadius, theta, phi);
                row.push_back(b.vertex(p, p, {float(j) / kSegments, theta / kPi}, white));
            }
            grid.push_back(row);
        }
        for (size_t i = 0; i + 1 < grid.size(); ++i)
            for (int j = 0; j < kSegments; ++j) {
                uint32_t a = grid[i][j], c = grid[i + 1][j + 1];
                Vec3 out = mesh->positions[a] + mesh->positions[c];
                if (i == 0) out = Vec3{out.x, out.y, 0.f};
                b.quadFacing(EyeballSlots::Sclera, a, grid[i][j + 1], c, grid[i + 1][j], out);
            }
        // The back pole closes the globe.
        uint32_t pole = b.vertex({0, 0, -kEyeRadius}, {0, 0, -1}, {0.5f, 1.f}, white);
        auto& last = grid.back();
        for (int j = 0; j < kSegments; ++j)
            b.triangleFacing(EyeballSlots::Sclera, pole, last[j], last[j + 1], {0, 0, -1});
    }

    // Iris: rings from the pupil edge (u = 0) to the limbus (u = 1). The pupil blend shape moves
    // each ring radially by (1 - u) times the change of the pupil radius.
    const int irisRings = 6; // the surface is a shallow cone, the texture carries the detail
    std::vector<std::vector<uint32_t>> iris;
    for (int i = 0; i <= irisRings; ++i) {
        float u = float(i) / irisRings;
        float rho = pupilRadius(0) + u * (kIrisRadius - pupilRadius(0));
        float slope = (irisZ(std::min(1.f, u + 0.01f)) - irisZ(std::max(0.f, u - 0.01f))) /
                      (0.02f * (kIrisRadius - pupilRadius(0)));
        std::vector<uint32_t> row;
        for (int j = 0; j <= kSegments; ++j) {
            float phi = 2 * kPi * j / kSegments;
            Vec3 dir{std::cos(phi), std::sin(phi), 0};
            Vec3 n = Vec3{-slope * dir.x, -slope * dir.y, 1.f}.normalized();
            row.push_back(b.vertex(dir * rho + Vec3{0, 0, irisZ(u)}, n, {float(j) / kSegments, u}, white));
        }
        iris.push_back(row);
    }
    for (int i = 0; i < irisRings; ++i)
        for (int j = 0; j < kSegments; ++j)
            b.quadFacing(EyeballSlots::Iris, iris[i][j], iris[i][j + 1], iris[i + 1][j + 1], iris[i + 1][j],
                         Vec3::forward());

    // Pupil: a dark disc, its centre a little recessed like the opening it is.
    uint32_t centre = b.vertex({0, 0, kPupilCentre.z - 0.0035f}, Vec3::forward(), {0.5f, 0.5f}, white);
    std::vector<uint32_t> rim;
    for (int j = 0; j < kSegments; ++j) {
        Vec3 p = b.mesh().positions[iris[0][j]];
        rim.push_back(b.vertex(p, Vec3::forward(), {0.5f, 0.5f}, white));
    }
    for (int j = 0; j < kSegments; ++j)
        b.triangleFacing(EyeballSlots::Pupil, centre, rim[j], rim[(j + 1) % kSegments], Vec3::forward());

    // Cornea: a spherical cap from just outside the limbus to the apex.
    {
        const float rimRho = kCorneaRimRho;
        const float rc = kCorneaRadius;
        const Vec3 c{0, 0, kCorneaApexZ - rc};
        const float thetaMax = std::asin(rimRho / rc);
        const int rings = 6;
        uint32_t apex = b.vertex({0, 0, kCorneaApexZ}, Vec3::forward(), {0.5f, 0.5f}, white);
        std::vector<uint32_t> prev;
        for (int i = 1; i <= rings; ++i) {
            float theta = thetaMax * float(i) / rings;
            std::vector<uint32_t> row;
            for (int j = 0; j < kSegments; ++j) {
                float phi = 2 * kPi * j / kSegments;
                Vec3 n = onSphere(1.f, theta, phi);
                row.push_back(b.vertex(c + n * rc, n, {0.5f + 0.5f * n.x, 0.5f + 0.5f * n.y}, white));
            }
            for (int j = 0; j < kSegments; ++j) {
                int k = (j + 1) % kSegments;
                if (prev.empty())
                    b.triangleFacing(EyeballSlots::Cornea, apex, row[j], row[k], Vec3::forward());
                else
                    b.quadFacing(EyeballSlots::Cornea, prev[j], prev[k], row[k], row[j],
                                 b.mesh().positions[row[j]] - c);
            }
            prev = row;
        }
    }

    // Blend shape 0: the pupil at weight 100.
    auto& shape = addBlendShape(*mesh, "Pupil");
    const float dr = pupilRadius(100) - pupilRadius(0);
    for (int i = 0; i <= irisRings; ++i) {
        float u = float(i) / irisRings;
        for (int j = 0; j <= kSegments; ++j) {
            Vec3 p = mesh->positions[iris[i][j]];
            Vec3 dir = Vec3{p.x, p.y, 0}.normalized();
            shape.deltaPositions[iris[i][j]] = dir * (dr * (1.f - u));
        }
    }
    for (int j = 0; j < kSegments; ++j) shape.deltaPositions[rim[j]] = shape.deltaPositions[iris[0][j]];

    if (layout) {
        layout->pupilRim.assign(iris[0].begin(), iris[0].end() - 1);
        layout->limbus.assign(iris[irisRings].begin(), iris[irisRings].end() - 1);
        layout->pupilCentre = centre;
    }
    return mesh;
}

// ---- Textures -----------------------------------------------------------------------------------

namespace {

constexpr int kIrisW = 512, kIrisH = 64;
constexpr int kScleraW = 512, kScleraH = 256;

// The iris texture: angle fraction a (0..1 around) across, radial fraction u (0 pupil edge,
// 1 limbus) down. A grey-blue stroma with an amber collarette, radial fibres, a few crypts, a
// dark pupillary ruff and a darker limbal ring. The noise comes from lattice tables and
// everything that depends on one coordinate only is worked out once per row or column.
void paintIris(lv::Texture& t) {
    const int period = 160;
    const NoiseTable waveN(12, 2, 7), fib1(period, 3, 11), fib2(period * 2, 6, 12), fib3(period * 4, 10, 13);
    const NoiseTable collarN(24, 1, 21), cryptN(36, 7, 31);
    struct Row {
        float u, furrow, ruff, limbal;
    };
    std::vector<Row> rows(t.height);
    for (int j = 0; j < t.height; ++j) {
        float u = (j + 0.5f) / t.height;
        rows[j] = {u, 1.f - 0.08f * smoothstep(0.6f, 1.f, std::sin(u * 60.f)) * smoothstep(0.55f, 0.7f, u),
                   1.f - smoothstep(0.f, 0.06f, u), smoothstep(0.80f, 0.99f, u)};
    }
    const Color stromaLo{0.36f, 0.47f, 0.56f, 1}, stromaHi{0.46f, 0.56f, 0.63f, 1};
    const Color amberLo{0.45f, 0.33f, 0.18f, 1}, amberHi{0.60f, 0.46f, 0.26f, 1};
    const Color ruff{0.16f, 0.10f, 0.06f, 1}, limbal{0.12f, 0.16f, 0.22f, 1};
    for (int i = 0; i < t.width; ++i) {
        float a = (i + 0.5f) / t.width, x = a * period;
        // Collarette: a wavy boundary about a third of the way out.
        float collarR = 0.30f + 0.05f * collarN(a * 24, 0.5f);
        for (int j = 0; j < t.height; ++j) {
            const Row& r = rows[j];
            float u = r.u;
            // Fibres: fine periodic noise around, stretched along the radius, with a slow wave.
            float wave = 0.6f * waveN(a * 12, u * 2.f);
            float fib = 0.55f * fib1(x + wave * 3, u * 3.f) + 0.3f * fib2(x * 2 + wave * 5, u * 6.f) +
                        0.15f * fib3(x * 4, u * 10.f);
            float inner = 1.f - smoothstep(collarR - 0.05f, collarR + 0.04f, u);
            float f = 0.5f + 0.5f * fib;
            Color c = mix(mix(stromaLo, stromaHi, f), mix(amberLo, amberHi, f), inner * 0.85f);
            // The collarette ridge is a little brighter.
            float rd = (u - collarR - 0.03f) / 0.03f;
            float k = 1.f + 0.18f * std::exp(-rd * rd);
            // Crypts: dark lacunae just outside the collarette.
            if (u > collarR && u < 0.75f) k *= 1.f - 0.35f * smoothstep(0.45f, 0.8f, cryptN(a * 36, u * 7.f));
            // Contraction furrows: faint circular rings in the outer iris.
            c = scaled(c, k * r.furrow);
            // Pupillary ruff and limbal ring.
            c = mix(mix(c, ruff, r.ruff), limbal, r.limbal);
            uint8_t* px = &t.rgba[(size_t(j) * t.width + i) * 4];
            px[0] = toByte(c.r), px[1] = toByte(c.g), px[2] = toByte(c.b);
        }
    }
}

// Vessel coverage over the sclera's map, drawn as chains of soft dots.
struct Canvas {
    int w, h;
    std::vector<float> a;
    float falloff[65]; // exp(-d2) for d2 = 0 .. 2.56 in steps of 0.04
    Canvas(int w_, int h_) : w(w_), h(h_), a(size_t(w_) * h_, 0.f) {
        for (int k = 0; k <= 64; ++k) falloff[k] = std::exp(-k * 0.04f);
    }
    // A soft dot at pixel coordinates (x wraps around).
    void dot(float x, float y, float radius, float strength) {
        int r = int(std::ceil(radius * 1.6f + 0.5f));
        int cx = int(std::floor(x)), cy = int(std::floor(y));
        float inv = 25.f / (radius * radius); // d2 / 0.04
        for (int py = std::max(0, cy - r); py <= std::min(h - 1, cy + r); ++py) {
            float ddy = py + 0.5f - y;
            float* row = &a[size_t(py) * w];
            for (int px = cx - r; px <= cx + r; ++px) {
                float ddx = px + 0.5f - x;
                float k = (ddx * ddx + ddy * ddy) * inv;
                if (k >= 64.f) continue;
                float v = strength * falloff[int(k)];
                float& cell = row[px < 0 ? px + w : px >= w ? px - w : px];
                cell = std::max(cell, v);
            }
        }
    }
};

// Conjunctival vessels: thin branching lines that start behind the equator and fade before
// the limbus, more of them towards the corners of the eye (the horizontal meridian).
Canvas scleraVessels(int w, int h) {
    Canvas cv(w, h);
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> U(0.f, 1.f);
    struct Branch {
        float x, y, dir, width, strength;
        int steps;
    };
    std::vector<Branch> todo;
    for (int k = 0; k < 26; ++k) {
        // Around phi = 0 (temporal) or pi (nasal), with some above and below.
        float centre = (k % 2 == 0) ? 0.f : 0.5f;
        float u = centre + (U(rng) - 0.5f) * 0.42f;
        float theta = 1.55f + U(rng) * 0.55f;
        todo.push_back({u * w, theta / kPi * h, -1.f, 1.1f + U(rng) * 0.7f, 0.55f + 0.3f * U(rng), 60});
    }
    while (!todo.empty()) {
        Branch br = todo.back();
        todo.pop_back();
        float dx = (U(rng) - 0.5f) * 0.6f;
        for (int s = 0; s < br.steps; ++s) {
            float theta = br.y / h * kPi;
            if (theta < kLimbusTheta * 1.12f) break;
            // Fade towards the limbus.
            float fade = smoothstep(kLimbusTheta * 1.1f, kLimbusTheta * 1.9f, theta);
            float wrapped = std::fmod(br.x, float(w));
            cv.dot(wrapped < 0 ? wrapped + w : wrapped, br.y, br.width, br.strength * fade);
            dx += (U(rng) - 0.5f) * 0.5f;
            dx = std::clamp(dx, -1.2f, 1.2f);
            // Longitude steps shrink towards the poles of the map.
            br.x += dx / std::max(0.3f, std::sin(theta));
            br.y += br.dir * 1.3f;
            br.width = std::max(0.45f, br.width * 0.985f);
            if (U(rng) < 0.035f && br.width > 0.6f)
                todo.push_back({br.x, br.y, br.dir, br.width * 0.7f, br.strength * 0.8f, br.steps - s});
        }
    }
    return cv;
}

// The sclera (longitude u across, polar angle from the front v = theta / pi down): whiter in
// front, a little warmer and greyer behind, a faint pink towards the corners, faint vessels,
// and the limbal zone shading softly into the iris' dark ring.
void paintSclera(lv::Texture& t) {
    const Canvas vessels = scleraVessels(t.width, t.height);
    // The grain: periodic value noise with 48 x 24 cells, its lattice and the horizontal
    // weights worked out once.
    const int gw = 48, gh = 24;
    std::vector<float> lattice(size_t(gw) * (gh + 2));
    {
        const NoiseTable table(gw, gh, 3);
        for (int y = 0; y < gh + 2; ++y)
            for (int x = 0; x < gw; ++x) lattice[size_t(y) * gw + x] = table(float(x), float(y));
    }
    struct Column {
        int x0, x1;
        float fx, corner;
    };
    std::vector<Column> cols(t.width);
    for (int i = 0; i < t.width; ++i) {
        float u = (i + 0.5f) / t.width, gx = u * gw;
        int x0 = std::min(int(gx), gw - 1);
        float f = gx - x0;
        float cu = std::cos(u * 2 * kPi);
        cols[i] = {x0, (x0 + 1) % gw, f * f * (3 - 2 * f), cu * cu * cu * cu};
    }
    const Color front{0.94f, 0.92f, 0.89f, 1}, back{0.90f, 0.84f, 0.80f, 1}, pink{0.93f, 0.82f, 0.80f, 1};
    const Color vessel{0.72f, 0.22f, 0.22f, 1}, limbus{0.62f, 0.64f, 0.68f, 1};
    for (int j = 0; j < t.height; ++j) {
        float v = (j + 0.5f) / t.height, theta = v * kPi;
        Color base = mix(front, back, smoothstep(0.8f, 2.2f, theta));
        float pinkness = 0.35f * smoothstep(0.7f, 1.3f, theta);
        Color towardsPink{(pink.r - base.r) * pinkness, (pink.g - base.g) * pinkness,
                          (pink.b - base.b) * pinkness, 0};
        float limbal = 1.f - smoothstep(kLimbusTheta * 0.98f, kLimbusTheta * 1.12f, theta);
        float gy = v * gh;
        int y0 = std::min(int(gy), gh);
        float fy = gy - y0;
        fy = fy * fy * (3 - 2 * fy);
        const float* r0 = &lattice[size_t(y0) * gw];
        const float* r1 = r0 + gw;
        const float* cover = &vessels.a[size_t(j) * t.width];
        uint8_t* px = &t.rgba[size_t(j) * t.width * 4];
        for (int i = 0; i < t.width; ++i, px += 4) {
            const Column& c = cols[i];
            float a = r0[c.x0] + (r0[c.x1] - r0[c.x0]) * c.fx, b = r1[c.x0] + (r1[c.x1] - r1[c.x0]) * c.fx;
            float g = 1.f + 0.025f * (a + (b - a) * fy);
            float k = c.corner, w = saturate(cover[i]) * 0.55f;
            float r = (base.r + towardsPink.r * k) * g, gg = (base.g + towardsPink.g * k) * g,
                  bb = (base.b + towardsPink.b * k) * g;
            r += (vessel.r - r) * w, gg += (vessel.g - gg) * w, bb += (vessel.b - bb) * w;
            r += (limbus.r - r) * limbal, gg += (limbus.g - gg) * limbal, bb += (limbus.b - bb) * limbal;
            px[0] = toByte(r), px[1] = toByte(gg), px[2] = toByte(bb);
        }
    }
}
} // namespace

std::shared_ptr<lv::Texture> makeScleraTexture() {
    auto t = blankTexture("Sclera", kScleraW, kScleraH);
    paintSclera(*t);
    return t;
}

std::shared_ptr<lv::Texture> makeIrisTexture() {
    auto t = blankTexture("Iris", kIrisW, kIrisH);
    paintIris(*t);
    return t;
}

std::shared_ptr<lv::Texture> makeGlobeTexture(const lv::Texture& sclera, const lv::Texture& iris) {
    auto t = std::make_shared<lv::Texture>(sclera);
    t->name = "Globe";
    const float pupilTheta = std::asin(pupilRadius(40) / kEyeRadius);
    // The iris texture is read with its radial fraction measured from a regular pupil's edge.
    for (int j = 0; j < t->height; ++j) {
        float v = (j + 0.5f) / t->height, theta = v * kPi;
        if (theta > kLimbusTheta) break;
        uint8_t* px = &t->rgba[size_t(j) * t->width * 4];
        if (theta < pupilTheta) {
            for (int i = 0; i < t->width; ++i, px += 4) px[0] = 5, px[1] = 5, px[2] = 6, px[3] = 255;
            continue;
        }
        float r = kEyeRadius * std::sin(theta);
        float u = saturate((r - pupilRadius(app::kRegularPupil)) / (kIrisRadius - pupilRadius(app::kRegularPupil)));
        float fy = u * iris.height - 0.5f;
        int y0 = std::clamp(int(std::floor(fy)), 0, iris.height - 1), y1 = std::min(y0 + 1, iris.height - 1);
        float wy = saturate(fy - y0);
        for (int i = 0; i < t->width; ++i, px += 4) {
            int x = int((i + 0.5f) / t->width * iris.width) % iris.width;
            const uint8_t* a = &iris.rgba[(size_t(y0) * iris.width + x) * 4];
            const uint8_t* b = &iris.rgba[(size_t(y1) * iris.width + x) * 4];
            for (int k = 0; k < 3; ++k) px[k] = uint8_t(a[k] + (b[k] - a[k]) * wy + 0.5f);
            px[3] = 255;
        }
    }
    return t;
}

// ---- Materials ----------------------------------------------------------------------------------

std::shared_ptr<lv::Material> makeCorneaMaterial() {
    auto m = std::make_shared<lv::Material>();
    m->name = "Cornea";
    m->shader = "cornea";
    m->color = {1, 1, 1, 0.08f};
    m->renderQueue = 3000;
    m->floats["_Glossiness"] = 0.96f;
    m->floats["_Specular"] = 1.f;
    return m;
}

std::vector<std::shared_ptr<lv::Material>> makeEyeballMaterials() {
    auto sclera = std::make_shared<lv::Material>();
    sclera->name = "Sclera";
    sclera->texture = makeScleraTexture();
    sclera->floats = {{"_Glossiness", 0.7f}, {"_Specular", 0.25f}, {"_Wrap", 0.35f}};
    auto iris = std::make_shared<lv::Material>();
    iris->name = "Iris";
    iris->texture = makeIrisTexture();
    iris->floats = {{"_Glossiness", 0.35f}, {"_Specular", 0.08f}, {"_Wrap", 0.3f}};
    auto pupil = std::make_shared<lv::Material>();
    pupil->name = "Pupil";
    pupil->color = {0.018f, 0.016f, 0.02f, 1};
    pupil->floats = {{"_Glossiness", 0.5f}, {"_Specular", 0.05f}};
    return {sclera, iris, pupil, makeCorneaMaterial()};
}

} // namespace scene::anatomy
