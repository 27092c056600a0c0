#include "scene/anatomy/muscles.hpp"

#include "scene/anatomy/eye.hpp"

#include "mesh_checks.hpp"

#include <cmath>

using namespace scene::anatomy;
using anatomy_test::blended;

namespace {
// Length of the fleshy belly along its rings and its largest cross-section, at a weight.
struct BellySize {
    float length = 0, thickness = 0; // thickness: the largest cross-section area
};
BellySize belly(const lv::Mesh& m, const MusclePart& part, size_t shape, float weight) {
    BellySize out;
    lv::Vec3 first{}, last{};
    bool any = false;
    for (size_t r = 0; r < part.rings.size(); ++r) {
        lv::Vec3 c{};
        for (uint32_t v : part.rings[r]) c += blended(m, v, shape, weight);
        c = c / float(part.rings[r].size());
        // Cross-section area of the ring (a closed polygon).
        lv::Vec3 twice{};
        const auto& ring = part.rings[r];
        for (size_t k = 0; k < ring.size(); ++k)
            twice += lv::cross(blended(m, ring[k], shape, weight) - c,
                               blended(m, ring[(k + 1) % ring.size()], shape, weight) - c);
        float area = twice.length() * 0.5f;
        if (!part.belly[r]) continue;
        if (!any) first = c;
        last = c;
        any = true;
        out.thickness = std::max(out.thickness, area);
    }
    out.length = (last - first).length();
    return out;
}
} // namespace

TEST(Muscles, ModelIsWellFormedWithNineSlotsAndSixShapes) {
    for (bool left : {false, true}) {
        MuscleModel model = makeMuscleModel(left);
        anatomy_test::expectWellFormed(*model.mesh);
        ASSERT_EQ(model.mesh->submeshes.size(), kMuscleSlotCount);
        ASSERT_EQ(model.mesh->blendShapes.size(), 6u);
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(model.mesh->blendShapes[i].name, kMuscleBlendShapeOrder[i]);
        for (size_t slot = 0; slot < kMuscleSlotCount; ++slot) {
            EXPECT_GT(model.mesh->submeshes[slot].indices.size(), 0u) << slot;
            EXPECT_GT(anatomy_test::windingAgreement(*model.mesh, slot), 0.95) << slot;
        }
        std::printf("%s muscle model: %zu vertices, %zu triangles\n", left ? "left" : "right",
                    model.mesh->positions.size(), model.mesh->triangleCount());
    }
    EXPECT_EQ(muscleSlot("SuperiorOblique"), 3u);
    EXPECT_EQ(muscleSlot("MedialRectus"), 8u);
    EXPECT_EQ(muscleBlendShape("LateralRectus"), 0u);
    EXPECT_EQ(muscleBlendShape("InferiorRectus"), 5u);
}

TEST(Muscles, EachShapePullsOnlyItsOwnMuscle) {
    MuscleModel model = makeMuscleModel(false);
    const lv::Mesh& m = *model.mesh;
    for (const MusclePart& part : model.parts) {
        size_t shape = muscleBlendShape(part.name);
        BellySize rest = belly(m, part, shape, 0), pulled = belly(m, part, shape, 100);
        EXPECT_LT(pulled.length, rest.length * 0.9f) << part.name;       // shortened
        EXPECT_GT(pulled.thickness, rest.thickness * 1.3f) << part.name; // thickened
        // The insertion stays on the globe.
        for (uint32_t v : part.rings.front())
            EXPECT_LT(m.blendShapes[shape].deltaPositions[v].length(), 1e-4f);
        // Other shapes leave this muscle alone.
        for (size_t other = 0; other < 6; ++other)
            if (other != shape) {
                for (auto& ring : part.rings)
                    for (uint32_t v : ring)
                        ASSERT_EQ(m.blendShapes[other].deltaPositions[v], lv::Vec3{}) << part.name;
            }
    }
}

TEST(Muscles, AnatomicalEndsAndColliders) {
    MuscleModel right = makeMuscleModel(false), left = makeMuscleModel(true);
    ASSERT_EQ(right.colliders.size(), 6u);
    for (size_t i = 0; i < right.parts.size(); ++i) {
        const MusclePart& part = right.parts[i];
        const lv::Mesh& m = *right.mesh;
        lv::Vec3 insertion = m.positions[part.rings.front()[0]], origin = m.positions[part.rings.back()[0]];
        // Insertions on the globe; origins behind it except the inferior oblique's, which lies in
        // front of the equator, low and towards the nose.
        EXPECT_NEAR(insertion.length(), kEyeRadius, 0.02f) << part.name;
        if (part.name == "InferiorOblique") {
            EXPECT_LT(origin.x, -0.08f);
            EXPECT_LT(origin.y, -0.12f);
            EXPECT_GT(origin.z, -0.02f);
        } else {
            EXPECT_LT(origin.z, -0.25f) << part.name;
            EXPECT_LT(origin.x, -0.05f) << part.name; // the apex lies towards the nose
        }
        const MuscleCollider& c = right.colliders[i];
        EXPECT_EQ(c.name, part.name);
        EXPECT_GT(c.radius, 0.01f);
        EXPECT_GT((c.pointA - c.pointB).length(), 0.05f);
        // Mirrored for the left eye.
        EXPECT_NEAR(left.colliders[i].pointA.x, -c.pointA.x, 1e-6f);
        EXPECT_EQ(left.colliders[i].name, c.name);
    }
    // Recti insertions: medial closest to the limbus, superior furthest.
    auto polar = [&](const char* name) {
        for (auto& p : right.parts)
            if (p.name == name) {
                lv::Vec3 v{};
                for (uint32_t k : p.rings.front()) v += right.mesh->positions[k];
                return std::acos((v / float(p.rings.front().size())).normalized().z);
            }
        return 0.f;
    };
    EXPECT_LT(polar("MedialRectus"), polar("InferiorRectus"));
    EXPECT_LT(polar("InferiorRectus"), polar("LateralRectus"));
    EXPECT_LT(polar("LateralRectus"), polar("SuperiorRectus"));
}

TEST(Muscles, OverlayMaterialsStartInvisibleWithTheFlashColourInSlotThree) {
    MuscleMaterials mats = makeMuscleMaterials(makeGlobeTexture(*makeScleraTexture(), *makeIrisTexture()));
    ASSERT_EQ(mats.model.size(), kMuscleSlotCount);
    ASSERT_EQ(mats.highlight.size(), kMuscleSlotCount);
    ASSERT_EQ(mats.darkening.size(), kMuscleSlotCount);
    for (size_t i = 0; i < kMuscleSlotCount; ++i) {
        EXPECT_EQ(mats.highlight[i]->shader, "additive");
        EXPECT_EQ(mats.highlight[i]->color.a, 0.f);
        EXPECT_TRUE(mats.darkening[i]->isTransparent());
        EXPECT_EQ(mats.darkening[i]->color.a, 0.f);
    }
    lv::Color flash = mats.highlight[3]->color;
    EXPECT_GT(flash.r + flash.g + flash.b, 1.5f); // bright
    lv::Color dark = mats.darkening[3]->color;
    EXPECT_LT(dark.r + dark.g + dark.b, 0.5f);
    EXPECT_TRUE(mats.eyeMaterial->isTransparent());
    EXPECT_GE(mats.eyeMaterial->renderQueue - 1, 2500); // overlays one below stay transparent
}

// Posed for a turned globe, each muscle keeps its origin, its insertion turns with the globe, the
// tendon's section lies on the sphere across its whole width, and no muscle cuts into the globe.
TEST(Muscles, TheMusclesStayOnTheTurnedGlobe) {
    const lv::Quat turns[] = {
        lv::Quat::identity(),
        lv::angleAxis(30, {0, 1, 0}),
        lv::angleAxis(-30, {0, 1, 0}),
        lv::angleAxis(25, {1, 0, 0}),
        lv::angleAxis(-25, {1, 0, 0}),
        lv::angleAxis(15, {0, 0, 1}),
        lv::angleAxis(20, {0, 1, 0}) * lv::angleAxis(-20, {1, 0, 0}),
    };
    for (bool left : {false, true}) {
        const MuscleModel rest = makeMuscleModel(left);
        ASSERT_TRUE(rest.layout);
        auto ringCentre = [](const lv::Mesh& m, const std::vector<uint32_t>& ring) {
            lv::Vec3 c{};
            for (uint32_t v : ring) c += m.positions[v];
            return c / float(ring.size());
        };
        for (const lv::Quat& q : turns) {
            lv::Mesh m = *rest.mesh;
            std::vector<MuscleCollider> colliders;
            poseMuscleModel(*rest.layout, q, m, &colliders);
            anatomy_test::expectWellFormed(m);
            ASSERT_EQ(colliders.size(), rest.colliders.size());
            for (const MusclePart& part : rest.parts) {
                SCOPED_TRACE(std::string(left ? "left " : "right ") + part.name);
                const lv::Vec3 insertion = ringCentre(m, part.rings.front());
                const lv::Vec3 expected = q * ringCentre(*rest.mesh, part.rings.front());
                EXPECT_LT((insertion - expected).length(), 0.003f);
                EXPECT_LT((ringCentre(m, part.rings.back()) - ringCentre(*rest.mesh, part.rings.back())).length(),
                          0.001f);
                for (uint32_t v : part.rings.front()) {
                    EXPECT_GT(m.positions[v].length(), kEyeRadius - 0.0005f);
                    EXPECT_LT(m.positions[v].length(), kEyeRadius + 0.003f) << "the tendon lies on the sphere";
                }
                for (const auto& ring : part.rings)
                    for (uint32_t v : ring) ASSERT_GT(m.positions[v].length(), kEyeRadius - 0.0015f);
            }
            if (q == lv::Quat::identity())
                for (size_t i = 0; i < m.positions.size(); ++i)
                    ASSERT_LT((m.positions[i] - rest.mesh->positions[i]).length(), 1e-5f) << i;
        }
    }
}
