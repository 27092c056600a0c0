#include "app/plane_movement.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

TEST(PlaneMovement, ScrollMovesAlongZWithinBounds) {
    struct Case {
        float minZ, maxZ, startZ, scroll, dt, endZ;
    };
    const Case cases[] = {
        {0.5f, 1.75f, 1.0f, 3, 0.5f, 1.5f}, // only the sign of the scroll counts
        {0.5f, 1.75f, 1.0f, -0.1f, 0.25f, 0.75f}, {0.5f, 1.75f, 1.7f, 1, 1, 1.75f}, // clamped at maxZ
        {0.5f, 1.75f, 0.6f, -1, 1, 0.5f},                                           // clamped at minZ
        {1.75f, 0.5f, 1.0f, 1, 0.1f, 1.75f}, // construction defaults: below minZ ends at minZ
        {1.75f, 0.5f, 3.0f, -1, 0.1f, 0.5f}, // otherwise at maxZ
    };
    for (const Case& c : cases) {
        lv::World w;
        auto* obj = w.createRoot("plane");
        obj->localPosition = {0.3f, -0.2f, c.startZ};
        auto* p = obj->addComponent<app::PlaneMovement>();
        p->minZ = c.minZ;
        p->maxZ = c.maxZ;
        w.awakePending();
        w.input.queueScroll(c.scroll);
        w.step(c.dt);
        EXPECT_FLOAT_EQ(obj->position().z, c.endZ) << c.startZ << " " << c.scroll;
        EXPECT_EQ(obj->position().x, 0.f);
        EXPECT_EQ(obj->position().y, 0.f);
    }
}

TEST(PlaneMovement, NoScrollNoMove) {
    lv::World w;
    auto* obj = w.createRoot("plane");
    obj->localPosition = {0.3f, -0.2f, 1};
    obj->addComponent<app::PlaneMovement>();
    w.awakePending();
    w.step(0.1f);
    EXPECT_EQ(obj->position(), (lv::Vec3{0.3f, -0.2f, 1}));
    app::PlaneMovement defaults;
    EXPECT_EQ(defaults.speed, 1.f);
    EXPECT_EQ(defaults.minZ, 1.75f);
    EXPECT_EQ(defaults.maxZ, 0.5f);
}
