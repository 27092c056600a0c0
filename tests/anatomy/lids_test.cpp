#include "scene/anatomy/lids.hpp"

#include "engine/world.hpp"
#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/head.hpp"

#include "mesh_checks.hpp"

#include <cmath>

using namespace scene::anatomy;

namespace {
// The lowest (upper lid) or highest (lower lid) point of the lid's skin near the vertical
// midline, after turning it by `angle` degrees about x.
float marginAt(const lv::Mesh& lid, bool upper, float angle) {
    lv::Quat q = lv::angleAxis(angle, lv::Vec3::right());
    float best = upper ? 1.f : -1.f;
    auto& ix = lid.submeshes[LidSlots::Skin].indices;
    for (uint32_t i : ix) {
        lv::Vec3 p = q * lid.positions[i];
        if (std::abs(p.x) > 0.01f || p.z < 0.05f) continue;
        best = upper ? std::min(best, p.y) : std::max(best, p.y);
    }
    return best;
}
} // namespace

TEST(Lids, MeshesAreWellFormedForBothEyes) {
    for (bool left : {false, true})
        for (Lid which : {Lid::Upper, Lid::Lower}) {
            auto mesh = makeLid(which, left);
            anatomy_test::expectWellFormed(*mesh);
            ASSERT_EQ(mesh->submeshes.size(), size_t(LidSlots::Count));
            EXPECT_GT(mesh->submeshes[LidSlots::Lashes].indices.size(), 0u);
            EXPECT_GT(anatomy_test::windingAgreement(*mesh, LidSlots::Skin), 0.97);
            std::printf("%s %s lid: %zu triangles\n", left ? "left" : "right",
                        which == Lid::Upper ? "upper" : "lower", mesh->triangleCount());
        }
}

TEST(Lids, OpenAtRestClosedAtThirtyDegrees) {
    auto upper = makeLid(Lid::Upper, false), lower = makeLid(Lid::Lower, false);
    // At rest the upper margin sits just over the top of the iris and the lower one at its foot:
    // the cornea's apex is uncovered.
    float open = marginAt(*upper, true, 0);
    EXPECT_LT(open, kIrisRadius);
    EXPECT_GT(open, kIrisRadius * 0.6f);
    EXPECT_GT(marginAt(*lower, false, 0), -kIrisRadius);
    EXPECT_LT(marginAt(*lower, false, 0), -kIrisRadius * 0.6f);
    // Turned by the closing angle, the upper margin is below the apex and meets the lower lid
    // as it follows.
    float closed = marginAt(*upper, true, kLidClosedAngle);
    EXPECT_LT(closed, 0.f);
    EXPECT_LE(closed, marginAt(*lower, false, -kLowerLidFollow * kLidClosedAngle));
}

TEST(Lids, ShellsClearTheGlobeAndCorneaAtEveryAngle) {
    auto upper = makeLid(Lid::Upper, false);
    for (float angle : {0.f, 10.f, 20.f, 30.f}) {
        lv::Quat q = lv::angleAxis(angle, lv::Vec3::right());
        for (uint32_t i : upper->submeshes[LidSlots::Skin].indices) {
            lv::Vec3 p = q * upper->positions[i];
            // Outside the cornea's bulge and the globe.
            EXPECT_GT(p.length(), kEyeRadius) << angle;
            if (p.z > 0.1f && std::hypot(p.x, p.y) < 0.06f) {
                EXPECT_GT(p.z, kCorneaApexZ - 0.02f);
            }
        }
    }
}

TEST(Lids, HiddenUnderTheSkinAwayFromTheOpening) {
    // Lid skin far from the margin lies inside the head (covered by the face around the socket).
    for (Lid which : {Lid::Upper, Lid::Lower}) {
        auto lid = makeLid(which, false);
        int outside = 0, checked = 0;
        for (uint32_t i : lid->submeshes[LidSlots::Skin].indices) {
            lv::Vec3 p = lid->positions[i];
            if (socketOpening(p.x, p.y) < 0.01f) continue; // seen through the opening
            ++checked;
            // Inside the socket's hollow it is hidden behind the skin around the opening too.
            outside +=
                headDistance(p + lv::Vec3{kEyeCentreX, 0, 0}) > 0.002f && p.length() > kSocketRadius + 0.002f;
        }
        EXPECT_GT(checked, 100);
        EXPECT_LT(outside, checked / 50) << (which == Lid::Upper ? "upper" : "lower");
    }
}
