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
    anatomy_test::expectWellFormed(*mesh);
    EXPECT_GT(anatomy_test::windingAgreement(*mesh, 0), 0.98);
    EXPECT_LE(mesh->triangleCount(), 20000u);
    std::printf("head: %zu vertices, %zu triangles, %zu bytes baked\n", mesh->positions.size(),
                mesh->triangleCount(), bakedHead().size);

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
    bytes.resize(bytes.size() - 3);
    EXPECT_THROW(decodeMesh(bytes.data(), bytes.size()), std::runtime_error);
}
