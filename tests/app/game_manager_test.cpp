// The controller in process on the real scene: creation, muscle drag with snap-back, the orbit's
// limits, the pupil-view tool limit, and the late step's guards.
#include "built_scene.hpp"

#include "engine/gestures.hpp"
#include "engine/physics.hpp"
#include "engine/render_data.hpp"

using app::GameManager;
using M = app::eyeMuscles;
using testing_support::BuiltScene;

namespace {

lv::Finger fingerAt(lv::Vec2 p, lv::Vec2 delta = {}) {
    lv::Finger f;
    f.screenPosition = p;
    f.lastScreenPosition = p - delta;
    f.screenDelta = delta;
    return f;
}

lv::GameObject& pivot(BuiltScene& s) {
    return *lv::Camera::main(s.world)->gameObject().parent();
}

} // namespace

TEST(GameManagerCreation, OverlayMaterialsDrawJustBeforeTheEyes) {
    lv::World world;
    auto* gm = world.createRoot("Canvas")->addComponent<GameManager>();
    gm->eyeMaterial = std::make_shared<lv::Material>();
    gm->eyeMaterial->renderQueue = 3000;
    for (int i = 0; i < 2; ++i) {
        gm->muscleHighlightingMaterials.push_back(std::make_shared<lv::Material>());
        gm->muscleDarkeningMaterials.push_back(std::make_shared<lv::Material>());
    }
    world.awakePending();
    for (auto& m : gm->muscleHighlightingMaterials) EXPECT_EQ(m->renderQueue, 2999);
    for (auto& m : gm->muscleDarkeningMaterials) EXPECT_EQ(m->renderQueue, 2999);
}

TEST(GameManagerFrame, DraggedMuscleMovesThenSnapsBack) {
    BuiltScene s;
    GameManager& gm = *s.manager;
    // A muscle collider in front of the face, below a parent whose name picks the right eye.
    lv::GameObject* parent = s.world.find("Head Root")->createChild("Screen Left Colliders");
    lv::GameObject* muscle = parent->createChild("LateralRectus");
    muscle->tag = "Eye Muscle Collider";
    muscle->localPosition = {0.3f, 0, 1};
    muscle->setEulerAngles({0, 90, 0}); // forward along +x: the camera's left on screen
    muscle->addComponent<lv::SphereCollider>()->radius = 0.3f;
    lv::Vec3 sp = lv::Camera::main(s.world)->worldToScreenPoint(muscle->position());

    gm.currentMode = GameManager::gameMode::MuscleView;
    GameManager::spoofEyeLooking = false;
    const float before = s.right->GetMuscleContraction(M::LateralRectus);
    gm.OnTapStart(fingerAt({sp.x, sp.y}));
    ASSERT_TRUE(gm.overDraggableMuscle);
    EXPECT_FALSE(GameManager::overUISelectable);
    // Screen-left movement runs along world +x, the collider's forward axis (towards the
    // insertion): 40 pixels stretch the muscle by 40 x muscleDragPerPixel.
    gm.OnFingerSwipe(fingerAt({sp.x - 40, sp.y}, {-40, 0}));
    s.step();
    EXPECT_TRUE(s.right->muscleDraggingLerp.at(M::LateralRectus));
    EXPECT_FLOAT_EQ(s.right->previousMuscleValues.at(M::LateralRectus), before);
    // The eyes step before the controller: the change written in one frame is applied in the next.
    s.step();
    EXPECT_NEAR(s.right->GetMuscleContraction(M::LateralRectus) - before, 40 * gm.muscleDragPerPixel, 1e-4f);
    // A finger held still holds the muscle where the drag put it: no drift, no creep.
    s.step(10);
    const float dragged = s.right->GetMuscleContraction(M::LateralRectus);
    EXPECT_NEAR(dragged - before, 0.3f, 1e-4f);
    EXPECT_NEAR(s.right->GetMuscleContraction(M::MedialRectus), -dragged, 1e-6f);

    gm.OnTapStop(fingerAt({sp.x - 40, sp.y}));
    EXPECT_EQ(gm.xVelocity, 0.f);
    EXPECT_FALSE(gm.overDraggableMuscle);
    s.step(60);
    EXPECT_FALSE(s.right->muscleDraggingLerp.at(M::LateralRectus));
    EXPECT_FLOAT_EQ(s.right->GetMuscleContraction(M::LateralRectus), before);
}

TEST(GameManagerFrame, OrbitStopsAtItsPitchAndYawLimits) {
    struct Case {
        lv::Vec3 start;   // pivot Euler angles
        lv::Vec2 swipe;   // pixels the finger travels, in 10 frames
        float pitch, yaw; // expected, signed
    };
    // 0.18 degrees per pixel on this 1080-pixel-high screen.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1000}, 85.5f, 0},   // pitch reaching 180 stops at 85.5
        {{0, 0, 0}, {-1500, 0}, 0, -144},   // yaw towards -270 stops at -144
        {{350, 0, 0}, {0, 50}, -1.f, 0},    // 350 is read as -10, then +9
        {{0, 0, 0}, {0, -1000}, -85.5f, 0},
    };
    for (const Case& c : cases) {
        BuiltScene s;
        GameManager& gm = *s.manager;
        gm.currentMode = GameManager::gameMode::MuscleView;
        pivot(s).setEulerAngles(c.start);
        const lv::Vec2 from{200, 540};
        s.pointer(lv::PointerEvent::Phase::Down, from);
        s.step();
        for (int i = 1; i <= 10; ++i) {
            s.pointer(lv::PointerEvent::Phase::Move, from + c.swipe * (float(i) / 10));
            s.step();
        }
        lv::Vec3 e = pivot(s).eulerAngles();
        EXPECT_NEAR(lv::signedAngle(e.x), c.pitch, 1e-3f);
        EXPECT_NEAR(lv::signedAngle(e.y), c.yaw, 1e-3f);
        // The camera looks at the pivot.
        lv::GameObject& cam = lv::Camera::main(s.world)->gameObject();
        EXPECT_LT(((pivot(s).position() - cam.position()).normalized() - cam.forward()).length(), 1e-4f);
        if (c.start.x != 0) continue;
        // Released at a limit, nothing coasts on past it.
        s.pointer(lv::PointerEvent::Phase::Up, from + c.swipe);
        s.step(10);
        EXPECT_NEAR(lv::signedAngle(pivot(s).eulerAngles().x), c.pitch, 1e-3f);
        EXPECT_NEAR(lv::signedAngle(pivot(s).eulerAngles().y), c.yaw, 1e-3f);
    }
}

TEST(GameManagerFrame, NothingOrbitsWhileAnimatingOverAControlOrOutsideTheMuscleView) {
    BuiltScene s;
    GameManager& gm = *s.manager;
    gm.xVelocity = 500;
    gm.OnFingerSwipe(fingerAt({0, 0}, {10, 10}));
    EXPECT_EQ(gm.xVelocity, 500.f) << "swipes count only in the muscle view";
    s.step();
    EXPECT_EQ(pivot(s).eulerAngles(), lv::Vec3{});
    gm.currentMode = GameManager::gameMode::MuscleView;
    gm.animating = true;
    gm.OnFingerSwipe(fingerAt({0, 0}, {10, 10}));
    EXPECT_EQ(gm.xVelocity, 500.f);
    s.step();
    GameManager::overUISelectable = true;
    gm.animating = false;
    s.step();
    EXPECT_EQ(pivot(s).eulerAngles(), lv::Vec3{});
    EXPECT_EQ(gm.xVelocity, 500.f);
}

TEST(GameManagerFrame, PupilViewToolKeepsWithinItsSidewaysLimit) {
    BuiltScene s;
    GameManager& gm = *s.manager;
    gm.currentMode = GameManager::gameMode::Pupils;
    gm.animating = true; // the limit holds during transitions too
    lv::GameObject* tool = lv::Camera::main(s.world)->gameObject().createChild("Flashlight");
    gm.tool = tool;
    for (auto [from, to] : {std::pair{0.2f, 0.145f}, {-0.3f, -0.145f}, {0.145f, 0.145f}, {0.1f, 0.1f}}) {
        tool->localPosition = {from, 0.5f, 2};
        s.step();
        EXPECT_EQ(tool->localPosition, (lv::Vec3{to, 0.5f, 2})) << from;
    }
}

TEST(GameManagerFrame, LateStepWaitsForTheSlideAndTheFlags) {
    BuiltScene s;
    GameManager& gm = *s.manager;
    // Past the centring that follows the feedback panel's closing at start-up, which clears the
    // flag; the eyes look at the simulated target again.
    s.step(3);
    GameManager::spoofEyeLooking = true;
    s.manager->RevealLeftEyeSettings();
    s.pointer(lv::PointerEvent::Phase::Down, {300, 700});
    s.step(5);
    EXPECT_TRUE(GameManager::spoofEyeLooking) << "a slide runs";
    s.step(15);
    EXPECT_FALSE(gm.slideCRT);
    EXPECT_FALSE(GameManager::spoofEyeLooking) << "the finger is still down once the slide has ended";

    GameManager::spoofEyeLooking = true;
    GameManager::overSlider = true;
    s.step();
    EXPECT_TRUE(GameManager::spoofEyeLooking);
}
