// Component and object lookups stay exact while the scene changes between and within frames.
#include "engine/camera.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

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

TEST(ObjectsOfType, FollowTheSceneAsItChanges) {
    World w;
    GameObject* a = w.createRoot("a");
    GameObject* b = w.createRoot("b");
    GameObject* a1 = a->createChild("a1");
    auto* ca = a->addComponent<Base>();
    auto* cb = b->addComponent<Derived>();
    auto* ca1 = a1->addComponent<Base>();
    using V = std::vector<Base*>;
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{ca, ca1, cb}));
    EXPECT_EQ(w.objectsOfType<Base>().toVector(), (V{ca, ca1, cb}));
    EXPECT_EQ(w.findObjectsOfType<Derived>(), (std::vector<Derived*>{cb}));
    const uint64_t g0 = w.structureGeneration();
    w.step(0.1f);
    EXPECT_EQ(w.structureGeneration(), g0);

    a1->setActive(false);
    EXPECT_NE(w.structureGeneration(), g0);
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{ca, cb}));
    EXPECT_EQ(w.findObjectsOfType<Base>(true), (V{ca, ca1, cb}));
    a1->setActive(true);
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{ca, ca1, cb}));

    a1->setParent(b);
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{ca, cb, ca1}));
    b->setSiblingIndex(0);
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{cb, ca1, ca}));

    auto* extra = a->addComponent<Base>();
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{cb, ca1, ca, extra}));
    w.destroy(ca);
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{cb, ca1, extra}));

    // Objects marked for removal keep their components listed until they go.
    w.destroy(a1);
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{cb, ca1, extra}));
    w.step(0.1f);
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{cb, extra}));
    GameObject* c = b->createChild("c");
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{cb, extra}));
    auto* cc = c->addComponent<Derived>();
    EXPECT_EQ(w.findObjectsOfType<Base>(), (V{cb, cc, extra}));
    EXPECT_EQ(w.findObjectsOfType<Derived>(), (std::vector<Derived*>{cb, cc}));
}

TEST(ObjectsOfType, ContainsFollowsCreationMarksAndRemoval) {
    World w;
    GameObject* a = w.createRoot("a");
    GameObject* a1 = a->createChild("a1");
    EXPECT_TRUE(w.contains(a));
    EXPECT_TRUE(w.contains(a1));
    EXPECT_FALSE(w.contains(nullptr));
    GameObject* a2 = a1->createChild("a2");
    EXPECT_TRUE(w.contains(a2));
    a1->setActive(false);
    EXPECT_TRUE(w.contains(a2)); // inactive objects are still in the scene
    w.destroy(a1);
    EXPECT_TRUE(w.contains(a));
    EXPECT_FALSE(w.contains(a1));
    EXPECT_FALSE(w.contains(a2));
    EXPECT_FALSE(a->isMarkedForRemoval());
    EXPECT_TRUE(a2->isMarkedForRemoval());
    w.step(0.1f);
    EXPECT_FALSE(w.contains(a1));
    EXPECT_EQ(a->childCount(), 0u);
}

TEST(ObjectsOfType, MainCameraFollowsTagsEnabledFlagsAndOrder) {
    World w;
    GameObject* first = w.createRoot("first");
    GameObject* second = w.createRoot("second");
    auto* c1 = first->addComponent<Camera>();
    auto* c1b = first->addComponent<Camera>();
    auto* c2 = second->addComponent<Camera>();
    EXPECT_EQ(Camera::main(w), nullptr);
    second->tag = "MainCamera";
    EXPECT_EQ(Camera::main(w), c2);
    first->tag = "MainCamera";
    EXPECT_EQ(Camera::main(w), c1);
    // Only an object's first camera counts.
    c1->enabled = false;
    EXPECT_EQ(Camera::main(w), c2);
    c1->enabled = true;
    first->setActive(false);
    EXPECT_EQ(Camera::main(w), c2);
    first->setActive(true);
    w.destroy(c1);
    EXPECT_EQ(Camera::main(w), c1b);
    w.destroy(first);
    EXPECT_EQ(Camera::main(w), c2);
    w.step(0.1f);
    EXPECT_EQ(Camera::main(w), c2);
}

// The first of a type is remembered with the scene's structure; as the scene changes it stays
// the first that a walk of the roots, each depth first, meets (roots marked for removal left out).
TEST(ObjectsOfType, TheFirstOfATypeFollowsTheScene) {
    World w;
    auto walked = [&](bool includeInactive) -> Base* {
        for (auto& r : w.roots())
            if (!r->isMarkedForRemoval())
                if (auto* t = r->getComponentInChildren<Base>(includeInactive)) return t;
        return nullptr;
    };
    GameObject* a = w.createRoot("a");
    GameObject* b = w.createRoot("b");
    GameObject* a1 = a->createChild("a1");
    GameObject* b1 = b->createChild("b1");
    Base* ca = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing yet", [] {}},
        {"a child's", [&] { a1->addComponent<Derived>(); }},
        {"its parent's before it", [&] { ca = a->addComponent<Base>(); }},
        {"parent disabled (still listed)", [&] { ca->enabled = false; }},
        {"child inactive", [&] { a1->setActive(false); }},
        {"first root inactive", [&] { a->setActive(false); }},
        {"in the second root", [&] { b1->addComponent<Base>(); }},
        {"first root active", [&] { a->setActive(true); }},
        {"its component removed", [&] { w.destroy(ca); }},
        {"child active", [&] { a1->setActive(true); }},
        {"child moved", [&] { a1->setParent(b1); }},
        {"second root first", [&] { b->setSiblingIndex(0); }},
        {"a root marked for removal", [&] { w.destroy(b); }},
        {"gone", [&] { w.step(0.1f); }},
    };
    for (auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(w.findObjectOfType<Base>(), walked(false));
        EXPECT_EQ(w.findObjectOfType<Base>(true), walked(true));
    }
    EXPECT_EQ(w.findObjectOfType<Base>(), nullptr);
}
