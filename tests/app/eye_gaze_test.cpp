// The eye's frame step on the built scene: gaze following with its limits and handshake, the
// finger and slider rules, the muscle view, and muscle drag with snap-back.
#include "built_scene.hpp"

using app::Eye;
using app::GameManager;
using M = app::eyeMuscles;
using Phase = lv::PointerEvent::Phase;
using testing_support::BuiltScene;
using testing_support::pitchOf;
using testing_support::yawOf;

namespace {
float trackerYaw(const Eye& e) {
    return lv::signedAngle(e.mouseTracker->eulerAngles().y);
}
float trackerPitch(const Eye& e) {
    return lv::signedAngle(e.mouseTracker->eulerAngles().x);
}
// Euler angles set on an object and read back agree to rounding.
void expectSameEuler(lv::Vec3 a, lv::Vec3 b) {
    EXPECT_LT(lv::angleBetween(lv::fromEuler(a), lv::fromEuler(b)), 1e-3f);
}
} // namespace

TEST(EyeGaze, BothEyesStartLookingAtTheScreenCentre) {
    BuiltScene s;
    for (bool right : {true, false}) {
        lv::Vec3 g = BuiltScene::gaze(s.eye(right));
        EXPECT_NEAR(yawOf(g), 0, 0.2f);
        EXPECT_NEAR(pitchOf(g), 0, 0.5f);
    }
    EXPECT_EQ(s.right->lastMousePos, (lv::Vec3{960, 540, 0}));
    EXPECT_EQ(s.right->otherEye, s.left);
    EXPECT_EQ(s.left->otherEye, s.right);
    EXPECT_EQ(s.right->GetMuscleContraction(M::Levator), -1.f);
}

TEST(EyeGaze, TargetOnThePlusXSideTurnsBothEyesParallel) {
    BuiltScene s;
    GameManager::eyeSpoofPosition = s.screenPointOnPlane(1.2f, 0.4f);
    s.step();
    lv::Vec3 r = BuiltScene::gaze(*s.right), l = BuiltScene::gaze(*s.left);
    EXPECT_GT(yawOf(r), 15);
    EXPECT_GT(pitchOf(r), 3);
    EXPECT_LT(testing_support::angleBetweenDirections(r, l), 0.5f);
    // The right eye abducts with its lateral rectus, the left eye adducts with its medial rectus.
    EXPECT_LT(s.right->GetMuscleContraction(M::LateralRectus), 0);
    EXPECT_LT(s.left->GetMuscleContraction(M::MedialRectus), 0);
    // The leader aims at the target shifted by its parent's offset: straight at (1.2 + 0.315, 0.4).
    lv::Vec3 aim = lv::Vec3{1.2f + 0.315f, 0.4f, 3} - s.right->gameObject().position();
    EXPECT_NEAR(trackerYaw(*s.right), yawOf(aim), 0.01f);
}

TEST(EyeGaze, GazeIsHeldWithinItsEllipse) {
    struct Case {
        const char* what;
        float x, y;       // target on the gaze plane
        float yaw, pitch; // expected tracker angles of the leading eye
    };
    const Case cases[] = {
        {"far to the side, level", 40, 0, 35, 0},
        {"far to the other side, level", -40, 0, -35, 0},
        {"straight above", 0, 12, 0, -25},
        {"straight below", 0, -12, 0, 25},
    };
    for (const Case& c : cases) {
        BuiltScene s;
        // Targets off the screen still give a ray through the camera.
        GameManager::eyeSpoofPosition = s.screenPointOnPlane(c.x, c.y);
        s.step();
        EXPECT_NEAR(trackerYaw(*s.right), c.yaw, 1e-4f) << c.what;
        EXPECT_NEAR(trackerPitch(*s.right), c.pitch, 1e-4f) << c.what;
        // The eyeball reaches it within the solver's resolution.
        lv::Vec3 g = BuiltScene::gaze(*s.right);
        if (c.yaw != 0) {
            EXPECT_NEAR(yawOf(g), c.yaw, 0.3f) << c.what;
        }
    }
}

TEST(EyeGaze, ObliqueTargetIsHeldByBothScaledLimits) {
    BuiltScene s;
    // Direction from the eye at 45 degrees in the screen plane, far away.
    GameManager::eyeSpoofPosition = s.screenPointOnPlane(20, 20);
    s.step();
    const float c = std::cos(45 * lv::kDeg2Rad);
    EXPECT_NEAR(std::abs(trackerYaw(*s.right)), 35 * c, 1e-3f);
    EXPECT_NEAR(std::abs(trackerPitch(*s.right)), 25 * c, 1e-3f);
}

TEST(EyeGaze, WithoutFingerOrSimulatedTargetTheEyesHoldStill) {
    BuiltScene s;
    GameManager::eyeSpoofPosition = s.screenPointOnPlane(1, 0);
    s.step();
    lv::Quat before = s.right->gameObject().rotation();
    GameManager::spoofEyeLooking = false;
    GameManager::eyeSpoofPosition = s.screenPointOnPlane(-1, 0);
    s.step(3);
    EXPECT_EQ(s.right->gameObject().rotation(), before);
}

TEST(EyeGaze, FingerSliderAndControlRules) {
    BuiltScene s;
    GameManager::spoofEyeLooking = false;
    lv::Vec2 first = s.screenPointOnPlane(1, 0), second = s.screenPointOnPlane(-1, 0.5f);

    s.pointer(Phase::Down, first);
    s.step();
    EXPECT_EQ(s.right->lastMousePos, (lv::Vec3{first.x, first.y, 0}));
    float followed = yawOf(BuiltScene::gaze(*s.right));
    EXPECT_GT(followed, 10);

    // A touch that began on a slider keeps the gaze on the last position.
    GameManager::overSlider = true;
    s.pointer(Phase::Move, second);
    s.step();
    EXPECT_EQ(s.right->lastMousePos, (lv::Vec3{first.x, first.y, 0}));
    EXPECT_NEAR(yawOf(BuiltScene::gaze(*s.right)), followed, 1e-3f);

    // A touch that began on a control leaves the gaze alone.
    GameManager::overSlider = false;
    GameManager::overUISelectable = true;
    lv::Quat before = s.right->gameObject().rotation();
    s.step();
    EXPECT_EQ(s.right->gameObject().rotation(), before);

    GameManager::overUISelectable = false;
    s.step();
    EXPECT_LT(yawOf(BuiltScene::gaze(*s.right)), -10);
    EXPECT_EQ(s.right->lastMousePos, (lv::Vec3{second.x, second.y, 0}));

    // No hit within reach: nothing changes.
    s.pointer(Phase::Move, {-100000, -100000});
    before = s.right->gameObject().rotation();
    s.step();
    EXPECT_EQ(s.right->gameObject().rotation(), before);
}

TEST(EyeGaze, Handshake) {
    // Leader runs first: the follower copies its gaze in the same frame and consumes it.
    {
        BuiltScene s;
        GameManager::eyeSpoofPosition = s.screenPointOnPlane(0.8f, 0.3f);
        s.step();
        EXPECT_FALSE(Eye::syncedRotation.has_value());
        expectSameEuler(s.left->mouseTracker->eulerAngles(), s.right->mouseTracker->eulerAngles());
    }
    // Follower runs first: it publishes its own gaze, and copies the leader's one frame later.
    {
        BuiltScene s;
        s.right->useSyncedRotation = true;
        s.left->useSyncedRotation = false;
        Eye::syncedRotation.reset();
        GameManager::eyeSpoofPosition = s.screenPointOnPlane(0.8f, 0.3f);
        s.step();
        lv::Vec3 leaderGaze = s.left->mouseTracker->eulerAngles();
        ASSERT_TRUE(Eye::syncedRotation.has_value());
        EXPECT_EQ(*Eye::syncedRotation, leaderGaze);
        EXPECT_GT(
            lv::angleBetween(lv::fromEuler(s.right->mouseTracker->eulerAngles()), lv::fromEuler(leaderGaze)),
            1)
            << "its own, unshifted aim";
        s.step();
        expectSameEuler(s.right->mouseTracker->eulerAngles(), leaderGaze);
    }
    // Two leaders: each follows its own target.
    {
        BuiltScene s;
        s.left->useSyncedRotation = false;
        GameManager::eyeSpoofPosition = s.screenPointOnPlane(0.8f, 0.3f);
        s.step();
        EXPECT_NEAR(trackerYaw(*s.right), trackerYaw(*s.left), 1e-3f); // both shifted by their own offset
        ASSERT_TRUE(Eye::syncedRotation.has_value());
        EXPECT_EQ(*Eye::syncedRotation, s.left->mouseTracker->eulerAngles());
    }
    // Two followers: the first eye publishes its own gaze, the second copies it.
    {
        BuiltScene s;
        s.right->useSyncedRotation = true;
        GameManager::eyeSpoofPosition = s.screenPointOnPlane(0.8f, 0.3f);
        s.step();
        EXPECT_FALSE(Eye::syncedRotation.has_value());
        expectSameEuler(s.left->mouseTracker->eulerAngles(), s.right->mouseTracker->eulerAngles());
    }
}

TEST(EyeGaze, MuscleViewFollowsOnlyTheSimulatedTargetAndTurnsNoEyeball) {
    BuiltScene s;
    s.manager->currentMode = GameManager::gameMode::MuscleView;
    lv::Quat before = s.right->gameObject().rotation();
    GameManager::eyeSpoofPosition = s.screenPointOnPlane(1, 0);
    s.step();
    EXPECT_EQ(s.right->gameObject().rotation(), before);
    EXPECT_LT(s.right->GetMuscleContraction(M::LateralRectus), -0.1f);

    GameManager::spoofEyeLooking = false;
    float lateral = s.right->GetMuscleContraction(M::LateralRectus);
    s.pointer(Phase::Down, s.screenPointOnPlane(-1, 0));
    s.step();
    EXPECT_EQ(s.right->GetMuscleContraction(M::LateralRectus), lateral);
}

TEST(EyeGaze, DraggedMuscleSnapsBack) {
    BuiltScene s;
    s.manager->currentMode = GameManager::gameMode::MuscleView;
    GameManager::spoofEyeLooking = false;
    Eye& e = *s.right;
    e.SetMuscleContraction(M::SuperiorRectus, -0.1f);
    e.previousMuscleValues.at(M::SuperiorRectus) = -0.1f;
    e.muscleDraggingLerp.at(M::SuperiorRectus) = true;
    e.muscleDragChanges.at(M::SuperiorRectus) = -0.4f;
    s.step();
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::SuperiorRectus), -0.5f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::InferiorRectus), 0.5f);
    EXPECT_EQ(e.muscleDragChanges.at(M::SuperiorRectus), 0.f);

    // Held still: drifts back by clamp(dt * 5) of the way each frame, lands exactly within 0.02.
    s.step();
    float expected = -0.5f + (-0.1f + 0.5f) * (5 * testing_support::kFrame);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::SuperiorRectus), expected);
    int frames = 0;
    while (e.muscleDraggingLerp.at(M::SuperiorRectus) && frames < 100) {
        s.step();
        ++frames;
    }
    EXPECT_LT(frames, 100);
    EXPECT_EQ(e.GetMuscleContraction(M::SuperiorRectus), -0.1f);

    // A frame longer than 0.2 s moves it the whole way at once; only while the joystick is idle.
    e.muscleDraggingLerp.at(M::SuperiorRectus) = true;
    e.SetMuscleContraction(M::SuperiorRectus, -0.9f);
    GameManager::spoofEyeLooking = true;
    s.step(1, 0.25f);
    EXPECT_TRUE(e.muscleDraggingLerp.at(M::SuperiorRectus));
    GameManager::spoofEyeLooking = false;
    e.SetMuscleContraction(M::SuperiorRectus, -0.9f);
    s.step(1, 0.25f);
    EXPECT_EQ(e.GetMuscleContraction(M::SuperiorRectus), -0.1f);
    EXPECT_FALSE(e.muscleDraggingLerp.at(M::SuperiorRectus));
}

TEST(EyeGaze, ParalysedLateralRectusCannotFollowToItsSide) {
    BuiltScene s;
    BuiltScene::palsyToggle(*s.right, app::cranialNerves::CNVI)->setIsOn(true);
    GameManager::eyeSpoofPosition = s.screenPointOnPlane(1.5f, 0);
    s.step();
    EXPECT_EQ(s.right->GetMuscleContraction(M::LateralRectus), 0.f);
    EXPECT_EQ(s.right->GetMuscleContraction(M::MedialRectus), 0.f);
    // Turned inwards by the medial rectus's overreaction alone.
    EXPECT_NEAR(yawOf(BuiltScene::gaze(*s.right)), -40.5f, 1.5f);
    EXPECT_GT(yawOf(BuiltScene::gaze(*s.left)), 15);
}
