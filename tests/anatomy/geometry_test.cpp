/*
 * Holds two shortcuts to the slower results they stand in for: the noise table against
 * periodicNoise(), and the mirrored left-eye parts against parts built for the left eye directly.
 */
#include "scene/anatomy/geometry.hpp"

#include "scene/anatomy/lids.hpp"
#include "scene/anatomy/muscles.hpp"

#include <gtest/gtest.h>

using namespace scene::anatomy;

TEST(Geometry, NoiseTableMatchesPeriodicNoise) {
    struct Case {
        int period, rows;
        uint32_t seed;
    };
    for (Case c : {Case{12, 2, 7}, Case{160, 3, 11}, Case{48, 24, 3}}) {
        NoiseTable table(c.period, c.rows, c.seed);
        // Two periods either side of zero cover wrapping and negative x; for period 12, x runs
        // from -24 towards 24 in steps of 0.1644.
        for (float x = -2.f * c.period; x < 2.f * c.period; x += c.period * 0.0137f)
            for (float y = 0; y <= float(c.rows); y += 0.173f)
                ASSERT_NEAR(table(x, y), periodicNoise(x, y, c.period, c.seed), 1e-5f) << x << " " << y;
    }
}

TEST(Geometry, MirroredLeftEyePartsMatchTheirOwnBuild) {
    // dress() mirrors the right eye's lids and muscle model for the left eye.
    auto mirrorOf = [](std::shared_ptr<lv::Mesh> m) {
        // mirrorX() changes the mesh in place, so it works on a copy.
        auto c = std::make_shared<lv::Mesh>(*m);
        mirrorX(*c);
        return c;
    };
    MuscleModel right = makeMuscleModel(false);
    MuscleModel mirrored = mirroredMuscleModel(right);
    struct Pair {
        std::shared_ptr<lv::Mesh> built, mirrored;
    };
    for (const Pair& p : {Pair{makeLid(Lid::Upper, true), mirrorOf(makeLid(Lid::Upper, false))},
                          Pair{makeLid(Lid::Lower, true), mirrorOf(makeLid(Lid::Lower, false))},
                          Pair{makeMuscleModel(true).mesh, mirrored.mesh}}) {
        ASSERT_EQ(p.built->positions.size(), p.mirrored->positions.size()) << p.built->name;
        for (size_t i = 0; i < p.built->positions.size(); ++i)
            ASSERT_LT((p.built->positions[i] - p.mirrored->positions[i]).length(), 1e-6f) << p.built->name;
        // A reflection turns triangles inside out, so equal indices show that mirroring orders
        // each triangle's corners as the left build does.
        for (size_t s = 0; s < p.built->submeshes.size(); ++s)
            EXPECT_EQ(p.built->submeshes[s].indices, p.mirrored->submeshes[s].indices) << p.built->name;
        EXPECT_EQ(p.built->name, p.mirrored->name);
    }
    ASSERT_EQ(mirrored.colliders.size(), right.colliders.size());
    for (size_t i = 0; i < right.colliders.size(); ++i)
        EXPECT_FLOAT_EQ(mirrored.colliders[i].pointA.x, -right.colliders[i].pointA.x);
}
