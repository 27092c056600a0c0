// The built scene's rig, the controller's shared state, and the eye panels.
#include "built_scene.hpp"

#include "app/plane_movement.hpp"
#include "engine/physics.hpp"
#include "scene/presentation.hpp"

#include <functional>
#include <stdexcept>

using app::Eye;
using app::GameManager;
using M = app::eyeMuscles;
using testing_support::BuiltScene;

TEST(GameManagerState, ClassInitialisationTakesWholePixelHalves) {
    GameManager::holdingFinger = GameManager::overSlider = GameManager::overUISelectable = true;
    GameManager::spoofEyeLooking = false;
    GameManager::resetClassState(1081, 1920);
    EXPECT_EQ(GameManager::eyeSpoofPosition, (lv::Vec2{540, 960}));
    EXPECT_TRUE(GameManager::spoofEyeLooking);
    EXPECT_FALSE(GameManager::holdingFinger);
    EXPECT_FALSE(GameManager::overSlider);
    EXPECT_FALSE(GameManager::overUISelectable);

    GameManager fresh;
    EXPECT_EQ(fresh.currentMode, GameManager::gameMode::Regular);
    EXPECT_FALSE(fresh.animating);
    EXPECT_EQ(fresh.tool, nullptr);
}

TEST(SceneRig, ObjectsAndPoses) {
    BuiltScene s(false);
    const char* paths[] = {
        "Camera Pivot/Main Camera",
        "Raycast Camera",
        "Gaze Plane",
        "Head Root/Head",
        "Head Root/Regular Eyes",
        "Head Root/Muscle View Models",
        "Head Root/Eyes/right eye parent/eyeball_right_j",
        "Head Root/Eyes/left eye parent/eyeball_left_j",
        "Head Root/Eyes/right eye parent/right mouseTracker",
        "Head Root/Eyes/left eye parent/left dummyObj",
        "Head Root/Eyes/left eye parent/left InferiorOblique ref",
        "Canvas/Lerp Targets/Right Eye Panel",
        "Canvas/Lerp Targets/Left Eye Panel",
    };
    for (const char* p : paths) EXPECT_NE(s.world.find(p), nullptr) << p;
    std::vector<std::string> roots;
    for (auto& r : s.world.roots()) roots.push_back(r->name);
    EXPECT_EQ(roots, (std::vector<std::string>{"Camera Pivot", "Raycast Camera", "Gaze Plane", "Head Root",
                                               "Canvas", "Examination Camera", "Lights"}));
    EXPECT_FALSE(s.world.find("Head Root/Muscle View Models")->activeSelf());

    EXPECT_EQ(lv::Camera::main(s.world)->gameObject().name, "Main Camera");
    auto* rayCam = lv::Camera::byName(s.world, "Raycast Camera");
    // The finger's ray is cast through the same view that the main camera shows at the start.
    EXPECT_FLOAT_EQ(rayCam->fieldOfView, lv::Camera::main(s.world)->fieldOfView);
    EXPECT_FLOAT_EQ(rayCam->minHorizontalFov, lv::Camera::main(s.world)->minHorizontalFov);
    EXPECT_FALSE(rayCam->renders);
    EXPECT_LT((rayCam->gameObject().forward() - lv::Vec3{0, 0, -1}).length(), 1e-5f);

    lv::GameObject* plane = s.world.find("Gaze Plane");
    EXPECT_EQ(s.world.layerName(plane->layer), "GazeFocus");
    EXPECT_NE(plane->getComponent<lv::PlaneCollider>(), nullptr);
    EXPECT_EQ(plane->getComponent<app::PlaneMovement>()->maxZ, 6.f);

    // Controller and eyes.
    auto* manager = s.world.find("Canvas")->getComponent<GameManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(&manager->rightEye->gameObject(),
              s.world.find("Head Root/Eyes/right eye parent/eyeball_right_j"));
    EXPECT_TRUE(manager->rightEye->isRightEye);
    EXPECT_FALSE(manager->rightEye->useSyncedRotation);
    EXPECT_FALSE(manager->leftEye->isRightEye);
    EXPECT_TRUE(manager->leftEye->useSyncedRotation);
    EXPECT_FLOAT_EQ(manager->rightEye->gameObject().position().x, 0.315f);
    EXPECT_FLOAT_EQ(manager->leftEye->gameObject().position().x, -0.315f);
}

TEST(SceneRig, MuscleReferenceAxes) {
    BuiltScene s(false);
    for (bool right : {true, false}) {
        Eye& e = s.eye(right);
        const float side = right ? 1.f : -1.f;
        auto yaw = [&](M m) { return lv::signedAngle(e.musclesObjs.at(m)->eulerAngles().y); };
        EXPECT_LT((e.musclesObjs.at(M::MedialRectus)->up() - lv::Vec3::up()).length(), 1e-6f);
        EXPECT_LT((e.musclesObjs.at(M::LateralRectus)->up() - lv::Vec3::up()).length(), 1e-6f);
        EXPECT_NEAR(yaw(M::SuperiorRectus), side * 23, 1e-4f);
        EXPECT_NEAR(yaw(M::InferiorRectus), side * 23, 1e-4f);
        // The obliques' references look 51 degrees inwards; the roll flips their right axes
        // towards -x on both eyes, so the superior oblique depresses and the inferior elevates.
        for (M m : {M::SuperiorOblique, M::InferiorOblique}) {
            EXPECT_NEAR(yaw(m), -side * 51, 1e-4f);
            lv::Vec3 r = e.musclesObjs.at(m)->right();
            EXPECT_NEAR(r.x, -std::cos(51 * lv::kDeg2Rad), 1e-5f);
            EXPECT_NEAR(r.y, 0, 1e-5f);
            EXPECT_NEAR(r.z, -side * std::sin(51 * lv::kDeg2Rad), 1e-5f);
        }
        // None of them is below the eyeball: they never turn with it.
        for (auto& [m, obj] : e.musclesObjs) EXPECT_FALSE(obj->isBelow(&e.gameObject()));
        EXPECT_EQ(e.dummyObj->rotation(), lv::Quat::identity());
    }
}

TEST(SceneRig, EyePanelsAreWiredToTheirEyes) {
    BuiltScene s(false);
    for (bool right : {true, false}) {
        Eye& e = s.eye(right);
        lv::GameObject* panel = s.world.find(right ? "Canvas/Lerp Targets/Right Eye Panel"
                                                   : "Canvas/Lerp Targets/Left Eye Panel");
        EXPECT_EQ(e.contractionSliders.size(), 6u);
        for (auto& [m, obj] : e.contractionSliders) {
            ASSERT_NE(obj, nullptr);
            EXPECT_TRUE(obj->isBelow(panel));
            auto* slider = obj->getComponent<lv::Slider>();
            EXPECT_EQ(slider->minValue, -1.f);
            EXPECT_EQ(slider->maxValue, 1.f);
            EXPECT_EQ(slider->value(), 0.f);
        }
        for (auto& [m, obj] : e.strengthSliders) {
            ASSERT_NE(obj, nullptr);
            EXPECT_TRUE(obj->isBelow(panel));
            auto* slider = obj->getComponent<lv::Slider>();
            EXPECT_EQ(slider->minValue, 0.f);
            EXPECT_EQ(slider->maxValue, 1.f);
            EXPECT_EQ(slider->value(), 1.f);
        }
        std::vector<std::string> palsies, reflexes;
        for (auto& c : e.cranialNerveParent->children()) palsies.push_back(c->name);
        for (auto& c : e.pupilNerveParent->children()) reflexes.push_back(c->name);
        EXPECT_EQ(palsies, (std::vector<std::string>{"CNIIIFullNoPup", "CNIIIFullPup", "CNIIIPartialNoPup",
                                                     "CNIIIPartialPup", "CNIV", "CNVI"}));
        EXPECT_EQ(reflexes, (std::vector<std::string>{"CNII", "CNIIIPartialPup"}));
        EXPECT_TRUE(e.cranialNerveParent->isBelow(panel));
        EXPECT_TRUE(e.pupilNerveParent->isBelow(panel));
        EXPECT_NE(BuiltScene::raiseEyelid(e)->getComponent<lv::Toggle>(), nullptr);
    }
}

TEST(SceneRig, EachEyeLinkIsMadeOnceAndAMissingOneStopsTheStart) {
    BuiltScene s(false);
    for (Eye* e : {s.right, s.left}) {
        const std::string side = e->isRightEye ? "Right" : "Left";
        EXPECT_EQ(e->eyelid, s.world.find("Head Root/Regular Eyes/" + side + " Upper Lid"));
        ASSERT_NE(e->eyeRenderer, nullptr);
        EXPECT_EQ(&e->eyeRenderer->gameObject(), s.world.find("Head Root/Regular Eyes/" + side + " Eyeball Model"));
        EXPECT_EQ(e->pupilPositionRef, e->gameObject().findChild(side + " Pupil Centre"));
    }
    ASSERT_NE(s.manager->head, nullptr);
    EXPECT_EQ(&s.manager->head->gameObject(), s.world.find("Head Root/Head"));

    // With a link gone the presentation does not rebuild it: it names what is missing, and where.
    struct Case {
        const char* what;
        std::function<void(BuiltScene&)> unlink;
        std::string owner;
    };
    const std::string leftJoint = "Head Root/Eyes/left eye parent/eyeball_left_j";
    const Case cases[] = {
        {"eyelid", [](BuiltScene& b) { b.left->eyelid = nullptr; }, leftJoint},
        {"eyeRenderer", [](BuiltScene& b) { b.left->eyeRenderer = nullptr; }, leftJoint},
        {"pupilPositionRef", [](BuiltScene& b) { b.left->pupilPositionRef = nullptr; }, leftJoint},
        {"GameManager.head", [](BuiltScene& b) { b.manager->head = nullptr; }, "Canvas"},
    };
    for (const Case& c : cases) {
        BuiltScene fresh(false);
        c.unlink(fresh);
        try {
            scene::buildPresentation(fresh.world);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::logic_error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.owner), std::string::npos) << message;
            EXPECT_NE(message.find(c.what), std::string::npos) << message;
        }
    }
}
