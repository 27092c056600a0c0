#include "scene/anatomy/head.hpp"

#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/head_bake.hpp"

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
        triangles += part->triangleCount();
        std::printf("%s: %zu vertices, %zu triangles\n", part->name.c_str(), part->positions.size(),
                    part->triangleCount());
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
        {{0, 2.5f, -0.5f}, {0, -1, 0}, true, false},   {{0, 0.4f, -2.5f}, {0, 0, 1}, true, false},
        {{2.f, 0.45f, -0.55f}, {-1, 0, 0}, true, false}, {{0, 0.45f, 2.f}, {0, 0, -1}, false, false},
        {{2.f, -0.3f, 0.f}, {-1, 0, 0}, false, false},  {{0, -1.45f, 2.f}, {0, 0, -1}, false, false},
        {{0, -2.6f, 2.f}, {0, 0, -1}, false, true},     {{1.4f, -1.f, -0.6f}, {0, -1, 0}, false, true},
    };
    for (const Probe& pr : probes) {
        // March to the first surface of any part and see which part it is.
        float t = 0;
        int hit = -1;
        for (int i = 0; i < 4000 && hit < 0; ++i, t += 0.002f) {
            lv::Vec3 p = pr.from + pr.towards * t;
            if (hairDistance(p) < 0) hit = 1;
            else if (topDistance(p) < 0) hit = 2;
            else if (headDistance(p) < 0) hit = 0;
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

TEST(Head, CodingRoundTrips) {
    RawMesh m;
    m.positions = {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, -0.1f}};
    m.triangles = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
    auto bytes = encodeMesh(m, 0.0001f);
    RawMesh back = decodeMesh(bytes.data(), bytes.size());
    ASSERT_EQ(back.positions.size(), 4u);
    ASSERT_EQ(back.triangles.size(), 4u);
    // Same triangles as position triples (the numbering may change).
    auto key = [](const RawMesh& r, const std::array<uint32_t, 3>& t) {
        std::array<float, 9> k;
        auto q = [](float v) { return std::round(v * 1e4f); };
        for (int i = 0; i < 3; ++i)
            k[i * 3] = q(r.positions[t[i]].x), k[i * 3 + 1] = q(r.positions[t[i]].y), k[i * 3 + 2] = q(r.positions[t[i]].z);
        return k;
    };
    std::vector<std::array<float, 9>> a, b;
    for (auto& t : m.triangles) a.push_back(key(m, t));
    for (auto& t : back.triangles) b.push_back(key(back, t));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    EXPECT_TRUE(back.normals.empty());
    // With normals: they come back within the precision asked for.
    m.normals = {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}, lv::Vec3{-1, 1, -1}.normalized()};
    auto withNormals = encodeMesh(m, 0.0001f, 10);
    RawMesh back2 = decodeMesh(withNormals.data(), withNormals.size());
    ASSERT_EQ(back2.normals.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Vertices are renumbered by first use: find each by its position.
        for (size_t j = 0; j < 4; ++j)
            if ((back2.positions[j] - m.positions[i]).length() < 1e-3f) {
                EXPECT_GT(lv::dot(back2.normals[j], m.normals[i]), 0.9999f) << i;
            }
    }
    bytes.resize(bytes.size() - 3);
    EXPECT_THROW(decodeMesh(bytes.data(), bytes.size()), std::runtime_error);
}
