/*
 * Each test builds the full scene in a world of its own, lets dress() attach the anatomy, and
 * checks the Dressing that comes back. buildScene() has to run first, because dress() works on the
 * rig it leaves in the world. One test walks the returned pointers, the tagged colliders, the
 * spawned tools and the lights. The other steps the world and watches the hair, top and brows
 * change materials as the head's skin material changes.
 */
#include "scene/anatomy/dress.hpp"

#include "engine/physics.hpp"
#include "engine/world.hpp"
#include "scene/anatomy/muscles.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

using namespace scene::anatomy;

TEST(Dress, PutsTheAnatomyOnTheRig) {
    lv::World world;
    scene::buildScene(world);
    int toolsSetUp = 0;
    // The callback holds toolsSetUp by reference, so the counter has to outlive every spawn below.
    // Its total is compared only after the flashlight and the paddle exist.
    Dressing d = dress(world, {[&](lv::GameObject&) { ++toolsSetUp; }});

    ASSERT_NE(d.head, nullptr);
    EXPECT_EQ(d.head->sharedMaterials[0], world.resources.material("Materials/Opaque Skin"));
    auto transparent = world.resources.material("Materials/Transparent Skin");
    ASSERT_NE(transparent, nullptr);
    // The fading test below builds on this value: parts that fade with the skin must have a queue
    // above 3000.
    EXPECT_EQ(transparent->renderQueue, 3000);

    for (const EyeDressing* e : {&d.right, &d.left}) {
        ASSERT_NE(e->eyeball, nullptr);
        EXPECT_NE(e->eyeball->bone, nullptr);
        EXPECT_EQ(e->eyeball->getBlendShapeWeight(0), 40.f);
        ASSERT_NE(e->upperLid, nullptr);
        ASSERT_NE(e->lowerLid, nullptr);
        ASSERT_NE(e->pupilCentre, nullptr);
        // Sitting below the bone in the hierarchy is what makes the pupil centre turn with the
        // eye.
        EXPECT_TRUE(e->pupilCentre->isBelow(e->eyeball->bone));
        for (lv::SkinnedMeshRenderer* r : {e->detailedModel, e->highlight, e->darkening}) {
            ASSERT_NE(r, nullptr);
            EXPECT_GE(r->sharedMaterials.size(), kMuscleSlotCount);
            EXPECT_GE(r->mesh->blendShapes.size(), 6u);
            // All three renderers share one mesh, so a blend shape index means the same muscle
            // shape on each of them.
            EXPECT_EQ(r->mesh, e->detailedModel->mesh);
        }
    }
    EXPECT_NEAR(d.right.upperLid->position().x, 0.315f, 1e-5f);
    EXPECT_NEAR(d.left.upperLid->position().x, -0.315f, 1e-5f);
    EXPECT_NEAR(d.right.pupilCentre->position().x, 0.315f, 1e-5f);

    // Muscle colliders: six per eye, named after the muscles and tagged; the parent's name
    // carries "Left" exactly for the right eye's colliders.
    auto colliders = world.findAllWithTag("Eye Muscle Collider");
    ASSERT_EQ(colliders.size(), 12u);
    int rightEye = 0;
    for (lv::GameObject* c : colliders) {
        EXPECT_NE(c->getComponent<lv::CapsuleCollider>(), nullptr);
        EXPECT_NO_THROW(muscleSlot(c->name)) << c->name;
        bool underRight = c->isBelow(&d.right.detailedModel->gameObject());
        bool saysLeft = c->parent()->name.find("Left") != std::string::npos;
        // Comparing the two flags tests both directions: a right-eye collider without "Left"
        // fails, and so does a left-eye collider with it.
        EXPECT_EQ(underRight, saysLeft) << c->path();
        // A bool adds 0 or 1; six of the twelve here leaves six for the left eye.
        rightEye += underRight;
    }
    EXPECT_EQ(rightEye, 6);
    EXPECT_EQ(d.muscleHighlightingMaterials.size(), 12u);
    EXPECT_EQ(d.muscleDarkeningMaterials.size(), 12u);
    ASSERT_NE(d.eyeMaterial, nullptr);

    // Templates spawn the tools with their lights and colliders.
    lv::GameObject* cam = world.find("Camera Pivot/Main Camera");
    lv::GameObject* torch = world.resources.instantiate(world, "Flashlight", cam);
    ASSERT_NE(torch, nullptr);
    EXPECT_EQ(torch->name, "Flashlight");
    EXPECT_NE(torch->getComponentInChildren<lv::Light>(), nullptr);
    EXPECT_NE(torch->getComponent<lv::Collider>(), nullptr);
    lv::GameObject* paddle = world.resources.instantiate(world, "Paddle", cam);
    ASSERT_NE(paddle, nullptr);
    EXPECT_EQ(paddle->name, "Paddle");
    EXPECT_EQ(toolsSetUp, 2);

    // Light groups and the backdrop.
    ASSERT_NE(d.lightRoot, nullptr);
    for (const char* group : {"Default", "Muscle View", "Pupils"}) {
        lv::GameObject* g = d.lightRoot->findChild(group);
        ASSERT_NE(g, nullptr) << group;
        int lights = 0;
        // Only direct children are counted; a light nested deeper in the group would be missed.
        for (auto& l : g->children()) lights += l->getComponent<lv::Light>() != nullptr;
        EXPECT_GE(lights, 2) << group;
        EXPECT_LE(lights, 3) << group; // the renderer takes four lights; the torch needs one
    }
    ASSERT_NE(d.gradient, nullptr);
    auto* g = d.gradient->getComponent<lv::MeshRenderer>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->sharedMaterials[0]->shader, "backdrop");
    // Read last, so that messages logged by the spawns above are covered too.
    for (auto& line : world.log.lines())
        EXPECT_EQ(line.text.find("not found"), std::string::npos) << line.text;
}

TEST(Dress, HairTopAndBrowsFadeWithTheSkin) {
    lv::World world;
    scene::buildScene(world);
    Dressing d = dress(world);
    ASSERT_NE(d.head, nullptr);
    std::vector<lv::MeshRenderer*> parts;
    for (const char* name : {"Hair", "Top", "Brows"}) {
        lv::GameObject* o = d.head->gameObject().findChild(name);
        ASSERT_NE(o, nullptr) << name;
        auto* r = o->getComponent<lv::MeshRenderer>();
        ASSERT_NE(r, nullptr) << name;
        ASSERT_NE(r->mesh, nullptr) << name;
        ASSERT_FALSE(r->sharedMaterials.empty()) << name;
        parts.push_back(r);
    }
    EXPECT_FALSE(parts[0]->sharedMaterials[0]->isTransparent()); // hair
    EXPECT_TRUE(parts[2]->sharedMaterials[0]->isTransparent());  // brows
    // Holding the shared pointers keeps the original materials alive through the fade, so the
    // identity checks compare against objects that still exist.
    std::vector<std::shared_ptr<lv::Material>> own;
    for (auto* r : parts) own.push_back(r->sharedMaterials[0]);

    // With the opaque skin a step must leave every part on its own material, not on an equal copy.
    world.step(0.016f);
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->sharedMaterials[0], own[i]);

    // The muscle view fades the skin: the parts follow, drawn after it with its alpha.
    d.head->sharedMaterials[0] = world.resources.material("Materials/Transparent Skin");
    // The swap comes first, so the alpha is set for the transparent skin and not for the opaque
    // one.
    d.head->material(0)->color.a = 0.2f;
    world.step(0.016f);
    for (size_t i = 0; i < parts.size(); ++i) {
        const lv::Material& m = *parts[i]->sharedMaterials[0];
        EXPECT_TRUE(m.isTransparent());
        EXPECT_GT(m.renderQueue, 3000);
        // The skin's alpha multiplies the part's own: 1 becomes 0.2, and 0.5 would become 0.1.
        // Fading the original material in place would fail too, since own[i] would then already
        // read 0.2 and the expected value would drop to 0.04.
        EXPECT_NEAR(m.color.a, own[i]->color.a * 0.2f, 1e-6f);
    }
    // And back again.
    d.head->sharedMaterials[0] = world.resources.material("Materials/Opaque Skin");
    world.step(0.016f);
    for (size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i]->sharedMaterials[0], own[i]);
}
