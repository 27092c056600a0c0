#include "scene/anatomy/eye.hpp"

#include "scene/anatomy/geometry.hpp"

#include <cmath>
#include <random>

namespace scene::anatomy {

namespace {
constexpr float kPi = 3.14159265f;
constexpr int kSegments = 72;        // around the optical axis
constexpr float kLimbusTheta = 0.5236f; // asin(iris radius / eye radius): 30 degrees

// Depth of the iris surface as a function of u (0 at the pupil edge, 1 at the limbus): a shallow
// cone whose pupil margin sits a little forward, as the lens pushes it.
float irisZ(float u) { return 0.0985f + 0.003f * (1.f - u) * (1.f - u); }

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
    {
        const int rings = 30;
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
            float theta = kLimbusTheta + (kPi - kLimbusTheta) * (0.55f * t + 0.45f * t * t);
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
    const int irisRings = 12;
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
        const float rimRho = 0.0612f, rimZ = 0.1035f;
        const float h = kCorneaApexZ - rimZ;
        const float rc = (rimRho * rimRho + h * h) / (2 * h);
        const Vec3 c{0, 0, kCorneaApexZ - rc};
        const float thetaMax = std::asin(rimRho / rc);
        const int rings = 10;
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
                if (prev.empty()) b.triangleFacing(EyeballSlots::Cornea, apex, row[j], row[k], Vec3::forward());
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

// ---------------------------------------------------------------------------------------------
// Textures

namespace {

// The iris at angle fraction a (0..1 around) and radial fraction u (0 pupil edge, 1 limbus):
// a grey-blue stroma with an amber collarette, radial fibres, a few crypts, a dark pupillary ruff
// and a darker limbal ring.
Color irisColor(float a, float u) {
    const int period = 160;
    float x = a * period;
    // Fibres: fine periodic noise around, stretched along the radius, with a slow wave.
    float wave = 0.6f * periodicNoise(a * 12, u * 2.f, 12, 7);
    float fib = 0.55f * periodicNoise(x + wave * 3, u * 3.f, period, 11) +
                0.3f * periodicNoise(x * 2 + wave * 5, u * 6.f, period * 2, 12) +
                0.15f * periodicNoise(x * 4, u * 10.f, period * 4, 13);
    // Collarette: a wavy boundary about a third of the way out.
    float collarR = 0.30f + 0.05f * periodicNoise(a * 24, 0.5f, 24, 21);
    float inner = 1.f - smoothstep(collarR - 0.05f, collarR + 0.04f, u);
    Color stroma = mix(Color{0.36f, 0.47f, 0.56f, 1}, Color{0.46f, 0.56f, 0.63f, 1}, 0.5f + 0.5f * fib);
    Color amber = mix(Color{0.45f, 0.33f, 0.18f, 1}, Color{0.60f, 0.46f, 0.26f, 1}, 0.5f + 0.5f * fib);
    Color c = mix(stroma, amber, inner * 0.85f);
    // The collarette ridge is a little brighter.
    float rd = (u - collarR - 0.03f) / 0.03f;
    float ridge = std::exp(-rd * rd);
    c = scaled(c, 1.f + 0.18f * ridge);
    // Crypts: dark lacunae just outside the collarette.
    float crypt = periodicNoise(a * 36, u * 7.f, 36, 31);
    if (u > collarR && u < 0.75f) c = scaled(c, 1.f - 0.35f * smoothstep(0.45f, 0.8f, crypt));
    // Contraction furrows: faint circular rings in the outer iris.
    c = scaled(c, 1.f - 0.08f * smoothstep(0.6f, 1.f, std::sin(u * 60.f)) * smoothstep(0.55f, 0.7f, u));
    // Pupillary ruff and limbal ring.
    c = mix(c, Color{0.16f, 0.10f, 0.06f, 1}, 1.f - smoothstep(0.f, 0.06f, u));
    c = mix(c, Color{0.12f, 0.16f, 0.22f, 1}, smoothstep(0.80f, 0.99f, u));
    return c;
}

struct Canvas {
    int w, h;
    std::vector<float> a; // vessel coverage
    Canvas(int w_, int h_) : w(w_), h(h_), a(size_t(w_) * h_, 0.f) {}
    // A soft dot at pixel coordinates (x wraps around).
    void dot(float x, float y, float radius, float strength) {
        int r = int(std::ceil(radius * 1.6f + 0.5f));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                int px = int(std::floor(x)) + dx, py = int(std::floor(y)) + dy;
                if (py < 0 || py >= h) continue;
                float ddx = px + 0.5f - x, ddy = py + 0.5f - y;
                float d2 = (ddx * ddx + ddy * ddy) / (radius * radius);
                float v = strength * std::exp(-d2);
                float& cell = a[size_t(py) * w + ((px % w) + w) % w];
                cell = std::max(cell, v);
            }
    }
    float at(float u, float v) const {
        int x = std::clamp(int(u * w), 0, w - 1), y = std::clamp(int(v * h), 0, h - 1);
        return a[size_t(y) * w + x];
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
            cv.dot(br.x, br.y, br.width, br.strength * fade);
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

Color scleraColor(float u, float v, const Canvas& vessels) {
    float theta = v * kPi;
    // Whiter in front, a little warmer and greyer behind; a faint pink towards the corners.
    float cu = std::cos(u * 2 * kPi);
    float corner = cu * cu * cu * cu;
    Color c{0.94f, 0.92f, 0.89f, 1};
    c = mix(c, Color{0.90f, 0.84f, 0.80f, 1}, smoothstep(0.8f, 2.2f, theta));
    c = mix(c, Color{0.93f, 0.82f, 0.80f, 1}, 0.35f * corner * smoothstep(0.7f, 1.3f, theta));
    float n = periodicNoise(u * 48, v * 24, 48, 3);
    c = scaled(c, 1.f + 0.025f * n);
    float vessel = vessels.at(u, v);
    c = mix(c, Color{0.72f, 0.22f, 0.22f, 1}, lv::clamp01(vessel) * 0.55f);
    // The limbal zone shades softly into the iris' dark ring.
    c = mix(c, Color{0.62f, 0.64f, 0.68f, 1}, 1.f - smoothstep(kLimbusTheta * 0.98f, kLimbusTheta * 1.12f, theta));
    return c;
}
} // namespace

std::shared_ptr<lv::Texture> makeScleraTexture() {
    const int w = 512, h = 256;
    Canvas vessels = scleraVessels(w, h);
    return makeTexture("Sclera", w, h, [&](float u, float v) { return scleraColor(u, v, vessels); });
}

std::shared_ptr<lv::Texture> makeIrisTexture() {
    return makeTexture("Iris", 512, 64, [](float u, float v) { return irisColor(u, v); });
}

std::shared_ptr<lv::Texture> makeGlobeTexture(const lv::Texture& sclera) {
    auto t = std::make_shared<lv::Texture>(sclera);
    t->name = "Globe";
    const float pupilTheta = std::asin(pupilRadius(40) / kEyeRadius);
    auto byte = [](float c) { return uint8_t(std::lround(lv::clamp01(c) * 255.f)); };
    for (int j = 0; j < t->height; ++j) {
        float v = (j + 0.5f) / t->height, theta = v * kPi;
        if (theta > kLimbusTheta) break;
        for (int i = 0; i < t->width; ++i) {
            float u = (i + 0.5f) / t->width;
            Color c{0.02f, 0.02f, 0.025f, 1};
            if (theta >= pupilTheta) {
                float r = kEyeRadius * std::sin(theta);
                c = irisColor(u, lv::clamp01((r - pupilRadius(40)) / (kIrisRadius - pupilRadius(40))));
            }
            uint8_t* px = &t->rgba[(size_t(j) * t->width + i) * 4];
            px[0] = byte(c.r), px[1] = byte(c.g), px[2] = byte(c.b), px[3] = 255;
        }
    }
    return t;
}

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
