/*
 * Checks the eyeball without a world: the shape of its mesh, the blend shape that sizes the pupil,
 * and the painted materials. makeEyeballMesh() can also fill in a layout of vertex indices, which
 * the pupil test uses to find the rim, the limbus and the centre in the mesh from that same call.
 * Submeshes and materials are both indexed by EyeballSlots, so their counts must match it.
 */
#include "scene/anatomy/eye.hpp"

#include "mesh_checks.hpp"

#include <algorithm>

using namespace scene::anatomy;
using anatomy_test::blended;

TEST(Eyeball, MeshIsWellFormedAndFacesOutwards) {
    auto mesh = makeEyeballMesh();
    anatomy_test::expectWellFormed(*mesh);
    ASSERT_EQ(mesh->submeshes.size(), size_t(EyeballSlots::Count));
    ASSERT_EQ(mesh->blendShapes.size(), 1u);
    for (size_t slot = 0; slot < mesh->submeshes.size(); ++slot)
        EXPECT_GT(anatomy_test::windingAgreement(*mesh, slot), 0.99) << "slot " << slot;
    // Everything lies within the globe or the cornea's bulge in front of it.
    for (auto& p : mesh->positions) {
        // Behind z = 0.1 a vertex must stay inside the sphere; in front only its depth is bounded,
        // as the cornea bulges past the globe.
        if (p.z < 0.1f) {
            EXPECT_LE(p.length(), kEyeRadius + 1e-4f);
        } else {
            EXPECT_LE(p.z, kCorneaApexZ + 1e-5f);
        }
    }
    // The loop above sets only an upper limit; this makes sure some vertex really reaches the
    // apex.
    auto apex = std::max_element(mesh->positions.begin(), mesh->positions.end(),
                                 [](auto& a, auto& b) { return a.z < b.z; });
    EXPECT_NEAR(apex->z, kCorneaApexZ, 1e-5f);
    std::printf("eyeball: %zu vertices, %zu triangles\n", mesh->positions.size(), mesh->triangleCount());
}

TEST(Eyeball, PupilBlendShapeScalesTheRoundCentredPupil) {
    EyeballLayout layout;
    auto mesh = makeEyeballMesh(&layout);
    ASSERT_FALSE(layout.pupilRim.empty());
    struct Case {
        float weight, radius;
    };
    // The radius grows linearly with the weight, from 0.011 at 0 to 0.034 at 80: weight 20 gives
    // 0.011 + 0.023 * 20 / 80 = 0.01675.
    for (Case c : {Case{0, 0.011f}, Case{40, 0.0225f}, Case{80, 0.034f}, Case{20, 0.01675f}}) {
        float minR = 1, maxR = 0;
        lv::Vec3 centre{};
        for (uint32_t v : layout.pupilRim) {
            lv::Vec3 p = blended(*mesh, v, 0, c.weight);
            float r = std::hypot(p.x, p.y);
            minR = std::min(minR, r), maxR = std::max(maxR, r);
            centre += p;
        }
        // The mean is a fair centre only if the rim lists each point once; a repeated seam vertex
        // would pull it off zero.
        centre = centre / float(layout.pupilRim.size());
        EXPECT_NEAR(minR, c.radius, 2e-5f) << "weight " << c.weight;
        EXPECT_NEAR(maxR, c.radius, 2e-5f) << "weight " << c.weight; // round
        EXPECT_NEAR(centre.x, 0, 1e-5f);                             // centred
        EXPECT_NEAR(centre.y, 0, 1e-5f);
        EXPECT_NEAR(pupilRadius(c.weight), c.radius, 1e-6f);
    }
    // The limbus and the pupil's centre do not move; the documented centre is on the pupil.
    for (uint32_t v : layout.limbus) EXPECT_EQ(mesh->blendShapes[0].deltaPositions[v], lv::Vec3{});
    // Compared exactly, since even a tiny offset would make the centre drift as the weight
    // changes.
    EXPECT_EQ(mesh->blendShapes[0].deltaPositions[layout.pupilCentre], lv::Vec3{});
    lv::Vec3 rim = mesh->positions[layout.pupilRim[0]];
    EXPECT_NEAR(rim.z, kPupilCentre.z, 0.0015f);
}

TEST(Eyeball, MaterialsAndTexturesArePainted) {
    auto mats = makeEyeballMaterials();
    ASSERT_EQ(mats.size(), size_t(EyeballSlots::Count));
    EXPECT_EQ(mats[EyeballSlots::Cornea]->shader, "cornea");
    EXPECT_TRUE(mats[EyeballSlots::Cornea]->isTransparent());
    for (size_t slot : {size_t(EyeballSlots::Sclera), size_t(EyeballSlots::Iris)}) {
        auto& t = *mats[slot]->texture;
        ASSERT_EQ(t.rgba.size(), size_t(t.width) * t.height * 4);
        // Not a flat fill: the texture has structure (vessels, fibres).
        uint8_t lo = 255, hi = 0;
        // Steps of four bytes sample the red channel alone.
        for (size_t i = 0; i < t.rgba.size(); i += 4)
            lo = std::min(lo, t.rgba[i]), hi = std::max(hi, t.rgba[i]);
        // The subtraction is done in int, so a flat fill gives 0 and an empty texture -255; both
        // fail.
        EXPECT_GT(hi - lo, 40) << t.name;
    }
}
