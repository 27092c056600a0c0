#include "scene/anatomy/head.hpp"

#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/head_bake.hpp"
#include "tools/anatomy-bake/mesher.hpp"

#include "mesh_checks.hpp"

#include <algorithm>
#include <cmath>

using namespace scene::anatomy;

TEST(Head, BakedMeshIsCurrentWellFormedAndModerate) {
    EXPECT_EQ(bakedHead().fingerprint, sculptFingerprint())
        << "the sculpt changed: rebuild head_data.cpp with the bake-head target";
    auto mesh = makeHeadMesh();
    size_t triangles = 0;
    for (auto& part : {mesh, makeHairMesh(), makeTopMesh()}) {
        anatomy_test::expectWellFormed(*part);
        EXPECT_GT(anatomy_test::windingAgreement(*part, 0), 0.98) << part->name;
        // The baked shading normals agree with the faces they shade.
        size_t agree = 0;
        auto& ix = part->submeshes[0].indices;
        for (size_t i = 0; i < ix.size(); i += 3) {
            const auto& P = part->positions;
            lv::Vec3 face = lv::cross(P[ix[i + 1]] - P[ix[i]], P[ix[i + 2]] - P[ix[i]]);
            lv::Vec3 n = part->normals[ix[i]] + part->normals[ix[i + 1]] + part->normals[ix[i + 2]];
            agree += lv::dot(face, n) > 0;
        }
        EXPECT_GT(double(agree) / double(ix.size() / 3), 0.99) << part->name;
        std::printf("%s: %zu vertices, %zu triangles\n", part->name.c_str(), part->positions.size(),
                    part->triangleCount());
        triangles += part->triangleCount();
    }
    // The decoded normals are the sculpt's gradient at the decoded positions.
    const struct {
        std::shared_ptr<lv::Mesh> mesh;
        HeadPart part;
    } parts[] = {{mesh, HeadPart::Skin}, {makeHairMesh(), HeadPart::Hair}, {makeTopMesh(), HeadPart::Top}};
    for (const auto& pc : parts) {
        const PartSculpt& sculpt = partSculpt(pc.part);
        size_t close = 0;
        float worst = 1;
        for (size_t i = 0; i < pc.mesh->positions.size(); ++i) {
            lv::Vec3 g = distanceGradient(sculpt.distance, pc.mesh->positions[i], 0.003f).normalized();
            float d = lv::dot(pc.mesh->normals[i], g);
            close += d > 0.99f;
            worst = std::min(worst, d);
        }
        EXPECT_GT(double(close) / double(pc.mesh->positions.size()), 0.98) << sculpt.name;
        EXPECT_GT(worst, 0.9f) << sculpt.name;
    }
    EXPECT_LE(triangles, 25000u);

    lv::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (auto& p : mesh->positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // Crown about 1.1 above the eyes; the face in front of the eyes, the nose tip ahead of all.
    EXPECT_NEAR(hi.y, 1.1f, 0.12f);
    EXPECT_GT(hi.z, 0.4f);
    EXPECT_NEAR(hi.x, -lo.x, 0.02f);
}

TEST(Head, HairCoversTheScalpAndTheTopTheChest) {
    struct Probe {
        lv::Vec3 from, towards; // a ray from outside towards the head
        bool hair, top;
    };
    // Crown, back of the head and temple carry hair; forehead, cheek and throat are bare skin;
    // the chest and the shoulders are clothed.
    const Probe probes[] = {
        {{0, 2.5f, -0.5f}, {0, -1, 0}, true, false},     {{0, 0.4f, -2.5f}, {0, 0, 1}, true, false},
        {{2.f, 0.45f, -0.55f}, {-1, 0, 0}, true, false}, {{0, 0.45f, 2.f}, {0, 0, -1}, false, false},
        {{2.f, -0.3f, 0.f}, {-1, 0, 0}, false, false},   {{0, -1.45f, 2.f}, {0, 0, -1}, false, false},
        {{0, -2.6f, 2.f}, {0, 0, -1}, false, true},      {{1.4f, -1.f, -0.6f}, {0, -1, 0}, false, true},
    };
    for (const Probe& pr : probes) {
        // March to the first surface of any part and see which part it is.
        float t = 0;
        int hit = -1;
        for (int i = 0; i < 4000 && hit < 0; ++i, t += 0.002f) {
            lv::Vec3 p = pr.from + pr.towards * t;
            if (hairDistance(p) < 0)
                hit = 1;
            else if (topDistance(p) < 0)
                hit = 2;
            else if (headDistance(p) < 0)
                hit = 0;
        }
        ASSERT_GE(hit, 0);
        EXPECT_EQ(hit == 1, pr.hair) << pr.from.x << " " << pr.from.y << " " << pr.from.z;
        EXPECT_EQ(hit == 2, pr.top) << pr.from.x << " " << pr.from.y << " " << pr.from.z;
    }
    // The neckline runs round the neck, lowest in front; the hairline is highest at the forehead.
    EXPECT_LT(necklineHeight({0, -1.8f, 0.f}), necklineHeight({0, -1.8f, -1.f}));
    EXPECT_GT(hairlineHeight({0, 0.7f, 0.2f}), hairlineHeight({0.7f, 0.f, -0.5f}));
}

TEST(Head, SocketsAreOpenAroundTheEyes) {
    for (float side : {1.f, -1.f}) {
        lv::Vec3 eye{side * kEyeCentreX, 0, 0};
        // The cornea's apex, the globe's surface all round the front, and the space just in
        // front of the cornea are outside the skin: the eye shows and turns freely.
        EXPECT_GT(headDistance(eye + lv::Vec3{0, 0, kCorneaApexZ}), 0.f);
        EXPECT_GT(headDistance(eye + lv::Vec3{0, 0, kCorneaApexZ + 0.02f}), 0.f);
        for (float a = 0; a < 6.28f; a += 0.3f) {
            lv::Vec3 dir{std::cos(a) * 0.7f, std::sin(a) * 0.7f, -0.2f};
            EXPECT_GT(headDistance(eye + dir.normalized() * kEyeRadius), 0.f) << a;
        }
        // Above the brow, on the cheek and on the nose the skin is solid.
        EXPECT_LT(headDistance(eye + lv::Vec3{0, 0.25f, 0.05f}), 0.f);
        EXPECT_LT(headDistance(eye + lv::Vec3{0, -0.25f, 0.05f}), 0.f);
    }
    EXPECT_LT(headDistance({0, -0.3f, 0.3f}), 0.f);
}

namespace {
// A triangle as the quantised cells of its corners, turned to start at the least: the coding
// renumbers the vertices and may turn a triangle, but keeps its corners and its winding.
using CellTriangle = std::array<int64_t, 9>;
std::vector<CellTriangle> cellTriangles(const RawMesh& m, float quantum) {
    std::vector<CellTriangle> out;
    for (auto& t : m.triangles) {
        std::array<std::array<int64_t, 3>, 3> c;
        for (int i = 0; i < 3; ++i) {
            const lv::Vec3& p = m.positions[t[i]];
            c[i] = {std::lround(p.x / quantum), std::lround(p.y / quantum), std::lround(p.z / quantum)};
        }
        // Triangles the steps make flat cover nothing, and the coding leaves them out.
        int64_t u[3], w[3];
        for (int j = 0; j < 3; ++j) u[j] = c[1][j] - c[0][j], w[j] = c[2][j] - c[0][j];
        if (u[1] * w[2] == u[2] * w[1] && u[2] * w[0] == u[0] * w[2] && u[0] * w[1] == u[1] * w[0]) continue;
        int first = int(std::min_element(c.begin(), c.end()) - c.begin());
        CellTriangle k;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) k[i * 3 + j] = c[(first + i) % 3][j];
        out.push_back(k);
    }
    std::sort(out.begin(), out.end());
    return out;
}

RawMesh tetrahedron() {
    RawMesh m;
    m.positions = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, -0.1f}};
    m.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
    m.normals = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, lv::Vec3{-1, 1, -1}.normalized()};
    return m;
}

// The hair's sculpt, meshed coarsely and simplified as the bake does: a real surface with
// thousands of triangles, holes in the walk and normals unlike the faces'.
RawMesh coarseHair() {
    RawMesh m = meshSurface(partSculpt(HeadPart::Hair), 0.04f);
    simplifyHead(m, m.triangles.size() / 3, HeadPart::Hair);
    sculptNormals(m, partSculpt(HeadPart::Hair));
    return m;
}
} // namespace

TEST(Head, CodingRoundTripsWithinTheSteps) {
    constexpr float kStep = 0.001f;
    const struct {
        const char* name;
        RawMesh mesh;
    } cases[] = {{"tetrahedron", tetrahedron()}, {"coarse hair", coarseHair()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RawMesh& m = c.mesh;
        for (int normalBits : {0, 10}) {
            auto bytes = encodeMesh(m, kStep, normalBits);
            RawMesh back = decodeMesh(bytes.data(), bytes.size());
            // The same triangles, corner for corner, with no vertex left over.
            auto decoded = cellTriangles(back, kStep), source = cellTriangles(m, kStep);
            EXPECT_EQ(decoded.size(), back.triangles.size());
            EXPECT_TRUE(decoded == source)
                << decoded.size() << " triangles decoded, " << source.size() << " coded";
            std::vector<int> used(back.positions.size(), 0);
            for (auto& t : back.triangles)
                for (uint32_t v : t) used.at(v) = 1;
            EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0);
            ASSERT_EQ(back.normals.size(), normalBits ? back.positions.size() : 0u);
            if (!normalBits) continue;
            // Each vertex within half a step of its source on every axis, its normal within a
            // fraction of a degree.
            float worstPosition = 0, worstNormal = 1;
            for (size_t i = 0; i < back.positions.size(); ++i) {
                size_t best = 0;
                for (size_t j = 1; j < m.positions.size(); ++j)
                    if ((m.positions[j] - back.positions[i]).sqrLength() <
                        (m.positions[best] - back.positions[i]).sqrLength())
                        best = j;
                lv::Vec3 d = back.positions[i] - m.positions[best];
                worstPosition = std::max({worstPosition, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
                worstNormal = std::min(worstNormal, lv::dot(back.normals[i], m.normals[best].normalized()));
            }
            EXPECT_LE(worstPosition, kStep * 0.5f + 1e-6f);
            EXPECT_GT(worstNormal, 0.99995f);
        }
    }
}

TEST(Head, DecodingRefusesBrokenData) {
    auto bytes = encodeMesh(tetrahedron(), 0.001f, 10);
    ASSERT_NO_THROW(decodeMesh(bytes.data(), bytes.size()));
    auto cut = bytes;
    cut.resize(cut.size() - 3);
    EXPECT_THROW(decodeMesh(cut.data(), cut.size()), std::runtime_error);
    auto badHeader = bytes;
    badHeader[3] = 'X';
    EXPECT_THROW(decodeMesh(badHeader.data(), badHeader.size()), std::runtime_error);
    auto badCount = bytes;
    badCount[8] = 0xFF; // the triangle count, far beyond what the coded bytes can hold
    EXPECT_THROW(decodeMesh(badCount.data(), badCount.size()), std::runtime_error);
    // Any bit of the coded streams flipped: the decoder refuses the data or gives a mesh whose
    // triangles join three distinct vertices it has; it never reads or writes out of bounds
    // (the sanitizer build checks that). Flips among the triangle codes are refused; those among
    // the positions and normals only move vertices.
    constexpr size_t kHeader = 24;
    int refused = 0;
    for (size_t i = kHeader; i < bytes.size(); ++i)
        for (int bit = 0; bit < 8; ++bit) {
            auto broken = bytes;
            broken[i] ^= uint8_t(1 << bit);
            try {
                RawMesh m = decodeMesh(broken.data(), broken.size());
                for (auto& t : m.triangles) {
                    for (uint32_t v : t) ASSERT_LT(v, m.positions.size()) << "byte " << i << " bit " << bit;
                    EXPECT_TRUE(t[0] != t[1] && t[1] != t[2] && t[2] != t[0]);
                }
            } catch (const std::runtime_error&) {
                ++refused;
            }
        }
    EXPECT_GT(refused, 0);
}
