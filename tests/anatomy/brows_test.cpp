#include "scene/anatomy/brows.hpp"

#include "scene/anatomy/head.hpp"

#include "mesh_checks.hpp"

#include <cmath>

using namespace scene::anatomy;

TEST(Brows, RibbonsLieJustOverTheSkinAboveBothEyes) {
    auto mesh = makeBrowMesh();
    anatomy_test::expectWellFormed(*mesh);
    EXPECT_GT(anatomy_test::windingAgreement(*mesh, 0), 0.99);
    int right = 0, left = 0;
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        lv::Vec3 p = mesh->positions[i];
        // Within a few millimetres outside the skin, never under it.
        float d = closedSkinDistance(p);
        EXPECT_GT(d, 0.f) << i;
        EXPECT_LT(d, 0.006f) << i;
        // Above the eyes, from near the midline to the temple.
        EXPECT_GT(p.y, 0.12f);
        EXPECT_LT(p.y, 0.32f);
        EXPECT_GT(std::abs(p.x), 0.09f);
        (p.x > 0 ? right : left)++;
    }
    EXPECT_EQ(right, left);
    // Mirror images: each vertex of one brow has its twin across x = 0.
    for (size_t i = 0; i < mesh->positions.size() / 2; ++i) {
        lv::Vec3 a = mesh->positions[i], b = mesh->positions[i + mesh->positions.size() / 2];
        EXPECT_NEAR(a.x, -b.x, 1e-6f);
        EXPECT_NEAR(a.y, b.y, 1e-6f);
    }
}

TEST(Brows, HairIsDenserAtTheInnerEndAndTheEdgesAreClear) {
    auto mat = makeBrowMaterial();
    EXPECT_TRUE(mat->isTransparent());
    const lv::Texture& t = *mat->texture;
    ASSERT_EQ(t.rgba.size(), size_t(t.width) * t.height * 4);
    // Mean coverage over the inner, middle and outer thirds of the brow.
    double third[3] = {};
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            uint8_t a = t.rgba[(size_t(y) * t.width + x) * 4 + 3];
            third[std::min(2, x * 3 / t.width)] += a;
            if (x == 0 || y == 0 || x == t.width - 1 || y == t.height - 1) {
                EXPECT_EQ(a, 0) << x << " " << y;
            }
        }
    EXPECT_GT(third[0], 1.3 * third[2]);
    EXPECT_GT(third[1], third[2]);
    EXPECT_GT(third[2], 0.0);
}
