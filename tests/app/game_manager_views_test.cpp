// The controller's view requests in process on the real scene: the midpoint swap, the short way
// back, the pupils on leaving the pupil view, the interface animation in the regular view, the
// credits; the tools and the joystick's mapping.
#include "built_scene.hpp"

#include "app/auto_scroll_view.hpp"
#include "app/pointer_query_module.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"

using app::GameManager;
using testing_support::BuiltScene;
using testing_support::kFrame;

namespace {

lv::Finger fingerAt(lv::Vec2 p) {
    lv::Finger f;
    f.screenPosition = p;
    f.lastScreenPosition = p;
    return f;
}

lv::GameObject& pivot(BuiltScene& s) {
    return *lv::Camera::main(s.world)->gameObject().parent();
}
lv::GameObject& find(BuiltScene& s, const char* path) {
    return *s.world.find(path);
}
float pupil(const app::Eye& e) {
    return e.eyeRenderer->getBlendShapeWeight(0);
}

// Runs frames until the transition has ended (and a little longer for the interface animation).
void settle(BuiltScene& s, float seconds = 1.5f) {
    s.step(int(seconds / kFrame) + 2);
}

} // namespace

TEST(GameManagerViews, MidpointSwapHappensOnceInTheFirstStepPastHalfway) {
    BuiltScene s;
    lv::SkinnedMeshRenderer* head = s.manager->head;
    const lv::GameObject& regular = find(s, "Head Root/Regular Eyes");
    std::shared_ptr<lv::Material> material = head->sharedMaterials[0];
    s.manager->ChangeToMuscleView();
    s.step(); // the request's frame: the timed part begins
    int swaps = 0, frames = 0;
    bool swappedAtHalf = false;
    while (s.manager->animating) {
        s.step();
        ++frames;
        if (head->sharedMaterials[0] != material) {
            ++swaps;
            material = head->sharedMaterials[0];
            EXPECT_EQ(material->name, "Transparent Skin");
            EXPECT_FALSE(regular.activeSelf());
            EXPECT_TRUE(find(s, "Head Root/Muscle View Models").activeSelf());
            swappedAtHalf = frames == 15 || frames == 16; // 1/30 s frames: t just past 0.5
        }
        ASSERT_LT(frames, 40);
    }
    EXPECT_EQ(swaps, 1);
    EXPECT_TRUE(swappedAtHalf) << "swapped after " << frames << " frames";
    EXPECT_FLOAT_EQ(head->material(0)->getColor("_Color").a, 0);
    EXPECT_NE(s.world.resources.material("Materials/Transparent Skin")->color.a, 0)
        << "the head fades its own copy, not the resource";
}

TEST(GameManagerViews, LeavingTheMuscleViewSwingsBackTheShortWay) {
    BuiltScene s;
    s.manager->ChangeToMuscleView();
    settle(s);
    lv::GameObject& p = pivot(s);
    p.setEulerAngles({-10, -144, 0});
    ASSERT_NEAR(p.eulerAngles().x, 350, 1e-3f);
    ASSERT_NEAR(p.eulerAngles().y, 216, 1e-3f);

    s.manager->ShowGUI();
    s.step();
    float lastYaw = -144, lastPitch = -10;
    while (s.manager->animating) {
        const lv::Vec3 e = p.eulerAngles();
        const float yaw = lv::signedAngle(e.y), pitch = lv::signedAngle(e.x);
        EXPECT_GE(yaw, lastYaw - 1e-3f) << "the yaw only grows from -144 towards 0";
        EXPECT_LE(yaw, 1e-3f);
        EXPECT_GE(pitch, lastPitch - 1e-3f);
        lastYaw = yaw;
        lastPitch = pitch;
        s.step();
    }
    EXPECT_EQ(s.manager->currentMode, GameManager::gameMode::Regular);
    const lv::Vec3 end = p.eulerAngles();
    EXPECT_NEAR(lv::signedAngle(end.x), 0, 1e-4f);
    EXPECT_NEAR(lv::signedAngle(end.y), 0, 1e-4f);
}

TEST(GameManagerViews, LeavingThePupilViewTakesEachPupilFromItsOwnSize) {
    BuiltScene s;
    s.manager->ChangeToFlashlightMode();
    settle(s);
    ASSERT_FALSE(s.manager->animating);
    s.right->eyeRenderer->setBlendShapeWeight(0, 12);
    s.left->eyeRenderer->setBlendShapeWeight(0, 30);
    s.manager->ShowGUI();
    EXPECT_FLOAT_EQ(pupil(*s.right), 12) << "the first step runs at once";
    EXPECT_FLOAT_EQ(pupil(*s.left), 30) << "no jump to the other eye's size";
    float lastRight = 12, lastLeft = 30;
    while (s.manager->animating) {
        s.step();
        EXPECT_GE(pupil(*s.right), lastRight);
        EXPECT_GE(pupil(*s.left), lastLeft);
        lastRight = pupil(*s.right);
        lastLeft = pupil(*s.left);
    }
    EXPECT_FLOAT_EQ(pupil(*s.right), 40);
    EXPECT_FLOAT_EQ(pupil(*s.left), 40);
}

TEST(GameManagerViews, HideAndShowTheInterfaceInTheRegularView) {
    BuiltScene s;
    lv::GameObject& targets = find(s, "Canvas/Lerp Targets");
    lv::GameObject& back = find(s, "Canvas/Lerp Targets/Back Button");
    auto* bottom =
        find(s, "Canvas/Lerp Targets/Default Panel/Bottom Elements").getComponent<lv::FadingGroup>();

    // ShowGUI without HideGUI first: the interface shrinks from 1.7 to 1.
    s.manager->ShowGUI();
    EXPECT_FLOAT_EQ(targets.localScale.x, 1.7f);
    EXPECT_FLOAT_EQ(targets.localScale.z, 0) << "an animating scale has no depth";
    s.step(8);
    EXPECT_NEAR(targets.localScale.x, 1.7f - 0.7f * 8 / 15, 1e-4f);
    s.step(10);
    EXPECT_EQ(targets.localScale, (lv::Vec3{1, 1, 1}));
    EXPECT_TRUE(bottom->interactable);
    EXPECT_EQ(s.manager->currentMode, GameManager::gameMode::Regular);

    s.manager->HideGUI();
    EXPECT_FALSE(bottom->interactable);
    s.step(10);
    EXPECT_FALSE(back.activeSelf());
    s.step(8);
    EXPECT_EQ(targets.localScale, (lv::Vec3{1.7f, 1.7f, 1}));
    EXPECT_TRUE(back.activeSelf()) << "shown at the end of the only phase";
    EXPECT_FALSE(find(s, "Canvas/Muscle View Panel").activeSelf());
    EXPECT_EQ(s.manager->currentMode, GameManager::gameMode::Regular);

    s.manager->ShowGUI();
    EXPECT_FALSE(back.activeSelf());
    settle(s, 0.6f);
    EXPECT_EQ(targets.localScale, (lv::Vec3{1, 1, 1}));
    EXPECT_TRUE(GameManager::spoofEyeLooking);
}

TEST(GameManagerViews, CreditsOpenRestartTheRollAndCloseHandsTheGazeToTheCentre) {
    BuiltScene s;
    lv::FadingGroup* credits = s.manager->creditsScreen;
    auto* roll = find(s, "Canvas/Credits Panel/Scroll View").getComponent<app::AutoScrollView>();
    ASSERT_NE(roll, nullptr);
    roll->currentState = app::AutoScrollView::states::Scrolling;
    s.manager->OpenCreditsScreen();
    EXPECT_FLOAT_EQ(credits->alpha, 1);
    EXPECT_TRUE(credits->interactable);
    EXPECT_TRUE(credits->blocksRaycasts);
    EXPECT_EQ(roll->currentState, app::AutoScrollView::states::FadingIn);

    GameManager::spoofEyeLooking = false;
    GameManager::eyeSpoofPosition = {3, 4};
    s.manager->CloseCreditsScreen();
    EXPECT_FLOAT_EQ(credits->alpha, 0);
    EXPECT_FALSE(credits->interactable);
    EXPECT_FALSE(credits->blocksRaycasts);
    EXPECT_TRUE(GameManager::spoofEyeLooking);
    EXPECT_EQ(GameManager::eyeSpoofPosition, (lv::Vec2{960, 540}));
}

TEST(GameManagerTools, ToggleSpawnsUnderTheCameraAndRemovesWhicheverToolIsPresent) {
    BuiltScene s;
    lv::GameObject& camera = lv::Camera::main(s.world)->gameObject();
    s.manager->flashlightStartingPos = {0.1f, -0.5f, 7};
    s.manager->ToggleFlashlight();
    EXPECT_EQ(s.manager->tool, nullptr) << "no tool outside the pupil view";
    s.manager->SpawnPaddle();
    EXPECT_EQ(s.manager->tool, nullptr);
    ASSERT_FALSE(s.world.log.lines().empty());
    EXPECT_NE(s.world.log.lines().back().text.find("only in the pupil view"), std::string::npos);
    s.manager->ChangeToFlashlightMode();
    settle(s);
    s.manager->ToggleFlashlight(); // the view's own flashlight goes
    ASSERT_EQ(s.manager->tool, nullptr);
    s.manager->ToggleFlashlight();
    ASSERT_NE(s.manager->tool, nullptr);
    EXPECT_EQ(s.manager->tool->name, "Flashlight");
    EXPECT_EQ(s.manager->tool->parent(), &camera);
    EXPECT_EQ(s.manager->tool->localPosition, (lv::Vec3{0.1f, -0.5f, 7}));
    s.manager->ToggleFlashlight();
    EXPECT_EQ(s.manager->tool, nullptr);
    s.step();
    EXPECT_EQ(camera.findChild("Flashlight"), nullptr);

    s.manager->SpawnPaddle();
    ASSERT_NE(s.manager->tool, nullptr);
    EXPECT_EQ(s.manager->tool->name, "Paddle");
    EXPECT_EQ(s.manager->tool->localPosition, s.manager->paddleStartingPos);
    s.manager->ToggleFlashlight();
    EXPECT_EQ(s.manager->tool, nullptr) << "the toggle removes the paddle too";
}

TEST(GameManagerTools, AMissingTemplateIsLoggedAndLeavesTheToolAlone) {
    lv::World world;
    auto* cam = world.createRoot("Camera Pivot")->createChild("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<lv::Camera>();
    auto* gm = world.createRoot("Canvas")->addComponent<GameManager>();
    gm->currentMode = GameManager::gameMode::Pupils;
    gm->SpawnFlashlight();
    EXPECT_EQ(gm->tool, nullptr);
    ASSERT_EQ(world.log.lines().size(), 1u);
    EXPECT_NE(world.log.lines()[0].text.find("\"Flashlight\""), std::string::npos);
}

TEST(GameManagerJoystick, TheKnobsPlaceInTheAreaIsTheTargetsPlaceOnTheScreen) {
    BuiltScene s;
    GameManager& gm = *s.manager;
    s.world.clock.screenWidth = 2000;
    s.world.clock.screenHeight = 1000;
    gm.joystickMin = {100, 50};
    gm.joystickMax = {300, 250};
    gm.joystickWidth = 200;
    gm.joystickHeight = 200;
    struct Case {
        lv::Vec2 finger, anchors, target;
    };
    const Case cases[] = {
        {{200, 150}, {0.5f, 0.5f}, {1000, 500}},  {{350, 20}, {1, 0}, {2000, 0}},
        {{100, 250}, {0, 1}, {0, 1000}},          {{-5, 400}, {0, 1}, {0, 1000}},
        {{150, 100}, {0.25f, 0.25f}, {500, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "finger at (" << c.finger.x << ", " << c.finger.y << ")");
        gm.moveJoystick = true;
        gm.JoystickTracking(fingerAt(c.finger));
        EXPECT_EQ(gm.joystick->anchorMin, c.anchors);
        EXPECT_EQ(gm.joystick->anchorMax, c.anchors);
        EXPECT_EQ(gm.joystick->anchoredPosition(), (lv::Vec2{0, 0}));
        EXPECT_EQ(GameManager::eyeSpoofPosition, c.target);
    }
    gm.moveJoystick = false;
    gm.JoystickTracking(fingerAt({200, 150}));
    EXPECT_EQ(GameManager::eyeSpoofPosition, (lv::Vec2{500, 250})) << "no drag: nothing moves";
}

TEST(GameManagerJoystick, ATouchElsewhereEndsTheDragAndItsReleaseLeavesTheGaze) {
    BuiltScene s;
    GameManager& gm = *s.manager;
    gm.moveJoystick = true;
    GameManager::spoofEyeLooking = false;
    // The pointer's last event was over the empty screen.
    s.pointer(lv::PointerEvent::Phase::Down, {900, 500});
    s.step();
    gm.StartJoystickTracking(fingerAt({900, 500}));
    EXPECT_FALSE(gm.moveJoystick);
    GameManager::spoofEyeLooking = true;
    gm.StopJoystickTracking(fingerAt({900, 500}));
    EXPECT_TRUE(GameManager::spoofEyeLooking);
}
