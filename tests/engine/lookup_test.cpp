// Component and object lookups stay exact while the scene changes between and within frames.
#include "engine/world.hpp"

#include <gtest/gtest.h>

using namespace lv;

namespace {
struct Base : Component {
    LV_COMPONENT(Base)
};
struct Derived : Base {
    LV_COMPONENT(Derived)
};
struct Other : Component {
    LV_COMPONENT(Other)
};
struct Adder : Component {
    LV_COMPONENT(Adder)
    // Adds a component to its own object while the caller iterates over a copy.
    void update() override {
        if (!gameObject().getComponent<Other>()) gameObject().addComponent<Other>();
    }
};
} // namespace

TEST(ComponentLookup, FollowsAddsAndRemovalsInComponentOrder) {
    World w;
    GameObject* o = w.createRoot("o");
    EXPECT_EQ(o->getComponent<Base>(), nullptr);
    EXPECT_TRUE(o->getComponents<Base>().empty());
    EXPECT_TRUE(o->componentRange<Base>().empty());

    auto* d = o->addComponent<Derived>();
    EXPECT_EQ(o->getComponent<Base>(), d);
    EXPECT_EQ(o->getComponent<Derived>(), d);
    EXPECT_EQ(o->getComponent<Other>(), nullptr);

    auto* b = o->addComponent<Base>();
    auto* other = o->addComponent<Other>();
    EXPECT_EQ(o->getComponent<Base>(), d);
    EXPECT_EQ(o->getComponents<Base>(), (std::vector<Base*>{d, b}));
    EXPECT_EQ(o->getComponents<Derived>(), (std::vector<Derived*>{d}));
    EXPECT_EQ(o->getComponent<Other>(), other);
    EXPECT_EQ(o->getComponents<Component>().size(), 3u);
    std::vector<Base*> seen;
    for (Base* x : o->componentRange<Base>()) seen.push_back(x);
    EXPECT_EQ(seen, (std::vector<Base*>{d, b}));

    // A component marked for removal is no longer found, even before the end of the frame.
    w.destroy(d);
    EXPECT_EQ(o->getComponent<Base>(), b);
    EXPECT_EQ(o->getComponent<Derived>(), nullptr);
    EXPECT_EQ(o->components().size(), 3u);
    w.step(0.1f);
    EXPECT_EQ(o->components().size(), 2u);
    EXPECT_EQ(o->getComponents<Base>(), (std::vector<Base*>{b}));

    o->removeComponent(b);
    EXPECT_EQ(o->getComponent<Base>(), nullptr);
    w.step(0.1f);
    EXPECT_EQ(o->getComponent<Base>(), nullptr);
    EXPECT_EQ(o->getComponent<Other>(), other);

    // Asking for many types on one object keeps every answer right.
    auto* d2 = o->addComponent<Derived>();
    EXPECT_EQ(o->getComponent<Other>(), other);
    EXPECT_EQ(o->getComponent<Derived>(), d2);
    EXPECT_EQ(o->getComponent<Base>(), d2);
    EXPECT_EQ(o->getComponent<Component>(), other);
    EXPECT_EQ(o->getComponent<const Base>(), d2);
}

TEST(ComponentLookup, ObjectsEachAnswerForThemselves) {
    World w;
    GameObject* a = w.createRoot("a");
    GameObject* b = a->createChild("b");
    auto* ba = a->addComponent<Base>();
    EXPECT_EQ(b->getComponent<Base>(), nullptr);
    auto* bb = b->addComponent<Derived>();
    EXPECT_EQ(a->getComponent<Base>(), ba);
    EXPECT_EQ(b->getComponent<Base>(), bb);
    EXPECT_EQ(b->getComponentInParent<Other>(), nullptr);
    auto* oa = a->addComponent<Other>();
    EXPECT_EQ(b->getComponentInParent<Other>(), oa);
    EXPECT_EQ(a->getComponentInChildren<Derived>(), bb);
}

TEST(ComponentLookup, AddingDuringTheFrameIsSeen) {
    World w;
    GameObject* o = w.createRoot("o");
    o->addComponent<Adder>();
    w.awakePending();
    EXPECT_EQ(o->getComponent<Other>(), nullptr);
    w.step(0.1f);
    ASSERT_NE(o->getComponent<Other>(), nullptr);
    EXPECT_EQ(o->getComponents<Other>().size(), 1u);
    w.step(0.1f);
    EXPECT_EQ(o->getComponents<Other>().size(), 1u);
}
