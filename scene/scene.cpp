// The 3D rig of the scene and the interface root with the eyes' panels.
//
// Sections: cameras and the gaze plane; the head with both eyes and their reference objects;
// the interface root with the controller and the eye panels.
#include "scene/scene.hpp"

#include "scene/anatomy/dress.hpp"
#include "scene/anatomy/eye.hpp"
#include "scene/anatomy/lids.hpp"

#include "app/eye.hpp"
#include "app/feedback_panel.hpp"
#include "app/game_manager.hpp"
#include "app/light_lerper.hpp"
#include "app/motility_model.hpp"
#include "app/muscle_labels.hpp"
#include "app/ocular_motility.hpp"
#include "app/plane_movement.hpp"
#include "app/pointer_query_module.hpp"
#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/touch_drag.hpp"
#include "engine/world.hpp"
#include "scene/credits.hpp"
#include "scene/feedback.hpp"
#include "scene/interface.hpp"
#include "scene/presentation.hpp"
#include "scene/reflection_dots.hpp"

namespace scene {

namespace {
using app::eyeMuscles;

constexpr float kEyeOffsetX = 0.315f;
constexpr float kFieldOfView = 24;
constexpr float kMinHorizontalFov = 9; // narrower screens than a phone's widen the view to this
constexpr float kRectusYaw = app::kVerticalRectiPlane; // vertical recti refs: abducted
constexpr float kObliqueYaw = app::kObliquePlane;       // oblique refs: adducted, rolled 180 about forward

void buildCameras(lv::World& world) {
    lv::GameObject* pivot = world.createRoot("Camera Pivot");
    lv::GameObject* main = pivot->createChild("Main Camera");
    main->tag = "MainCamera";
    main->localPosition = {0, 0, 10};
    main->setLocalEulerAngles({0, -180, 0});
    // The vertical angle frames the face between the bars on every screen; on a phone held
    // upright the face then fills the width, and the eyes are the picture.
    auto* mainCam = main->addComponent<lv::Camera>();
    mainCam->fieldOfView = kFieldOfView;
    mainCam->minHorizontalFov = kMinHorizontalFov;

    lv::GameObject* ray = world.createRoot("Raycast Camera");
    ray->localPosition = {0, 0, 10};
    ray->setLocalEulerAngles({0, -180, 0});
    auto* rayCam = ray->addComponent<lv::Camera>();
    rayCam->fieldOfView = kFieldOfView;
    rayCam->minHorizontalFov = kMinHorizontalFov;
    rayCam->renders = false;
}

void buildGazePlane(lv::World& world) {
    lv::GameObject* plane = world.createRoot("Gaze Plane");
    plane->layer = world.addLayer("GazeFocus");
    plane->localPosition = {0, 0, 3};
    plane->addComponent<lv::PlaneCollider>()->normal = {0, 0, 1};
    auto* movement = plane->addComponent<app::PlaneMovement>();
    movement->minZ = 2;
    movement->maxZ = 6;
    movement->speed = 1;
}

// One eye: its parent, the joint with the Eye, the tracker, the scratch object and the six
// muscle reference objects (siblings of the joint, so they never turn with the eyeball).
app::Eye* buildEye(lv::GameObject& eyes, bool right) {
    const std::string side = right ? "right" : "left";
    const float sign = right ? 1.f : -1.f;
    lv::GameObject* parent = eyes.createChild(side + " eye parent");
    parent->localPosition = {sign * kEyeOffsetX, 0, 0};

    lv::GameObject* joint = parent->createChild(right ? "eyeball_right_j" : "eyeball_left_j");
    auto* eye = joint->addComponent<app::Eye>();
    eye->isRightEye = right;
    eye->useSyncedRotation = !right; // the right eye leads, the left eye follows
    eye->mouseTracker = parent->createChild(side + " mouseTracker");
    eye->dummyObj = parent->createChild(side + " dummyObj");

    struct Ref {
        eyeMuscles muscle;
        lv::Vec3 euler;
    };
    const Ref refs[] = {
        {eyeMuscles::MedialRectus, {0, 0, 0}},
        {eyeMuscles::LateralRectus, {0, 0, 0}},
        {eyeMuscles::SuperiorRectus, {0, sign * kRectusYaw, 0}},
        {eyeMuscles::InferiorRectus, {0, sign * kRectusYaw, 0}},
        {eyeMuscles::SuperiorOblique, {0, -sign * kObliqueYaw, 180}},
        {eyeMuscles::InferiorOblique, {0, -sign * kObliqueYaw, 180}},
    };
    std::vector<eyeMuscles> keys;
    std::vector<lv::GameObject*> objs;
    for (const Ref& r : refs) {
        lv::GameObject* o = parent->createChild(side + " " + std::string(app::toString(r.muscle)) + " ref");
        o->setLocalEulerAngles(r.euler);
        keys.push_back(r.muscle);
        objs.push_back(o);
    }
    eye->musclesObjs.load(keys, objs);
    return eye;
}

struct Eyes {
    app::Eye* right;
    app::Eye* left;
};

Eyes buildHead(lv::World& world) {
    lv::GameObject* headRoot = world.createRoot("Head Root");
    headRoot->createChild("Head");
    headRoot->createChild("Regular Eyes");
    headRoot->createChild("Muscle View Models")->setActive(false);
    lv::GameObject* eyes = headRoot->createChild("Eyes");
    app::Eye* right = buildEye(*eyes, true);
    app::Eye* left = buildEye(*eyes, false);
    return {right, left};
}

app::GameManager* buildCanvas(lv::World& world, const Eyes& eyes) {
    lv::GameObject* canvas = world.createRoot("Canvas");
    canvas->layer = world.layerIndex("UI");
    auto* manager = canvas->addComponent<app::GameManager>();
    manager->rightEye = eyes.right;
    manager->leftEye = eyes.left;

    buildInterface(*canvas, *manager, *eyes.right, *eyes.left);
    return manager;
}

// Gives the rig its models, materials, lights and tool templates, and links the components to
// what they draw with.
void dressAnatomy(lv::World& world, app::GameManager& manager, const Eyes& eyes) {
    // A finger on a spawned tool moves it in front of the face; the controller keeps it within
    // its sideways limit.
    anatomy::DressOptions options;
    options.setUpTool = [](lv::GameObject& tool) { tool.addComponent<lv::TouchDrag>(); };
    anatomy::Dressing d = anatomy::dress(world, options);
    manager.head = d.head;
    manager.eyeMaterial = d.eyeMaterial;
    manager.muscleHighlightingMaterials = d.muscleHighlightingMaterials;
    manager.muscleDarkeningMaterials = d.muscleDarkeningMaterials;
    manager.flashlightStartingPos = d.flashlightStartingPos;
    manager.paddleStartingPos = d.paddleStartingPos;
    if (d.lightRoot) d.lightRoot->addComponent<app::LightLerper>();
    for (auto [eye, dressing] : {std::pair{eyes.right, &d.right}, std::pair{eyes.left, &d.left}}) {
        eye->eyeRenderer = dressing->eyeball;
        eye->eyelid = dressing->upperLid;
        eye->lowerEyelid = dressing->lowerLid;
        eye->lowerLidBlinkFollow = anatomy::kLowerLidFollow;
        eye->pupilPositionRef = dressing->pupilCentre;
        eye->detailedModel = dressing->detailedModel;
        eye->detailedModelLightening = dressing->highlight;
        eye->detailedModelDarkening = dressing->darkening;
        eye->muscleViewGlobe = dressing->globe;
    }
    // The views swap these models and show the dots only in the regular view.
    manager.regularEyeParent = world.find("Head Root/Regular Eyes");
    manager.muscleViewParent = world.find("Head Root/Muscle View Models");
    manager.reflectionDots = buildReflectionDots(world);

    // "Label all muscles" names each muscle of the models just made: a label "<Side> <Muscle>
    // Label" follows that muscle's collider about that eye's globe.
    if (lv::GameObject* panel = world.find("Canvas/Muscle View Panel"))
        if (auto* labels = panel->getComponent<app::MuscleLabels>()) {
            labels->globeRadius = anatomy::kEyeRadius;
            if (lv::GameObject* back = world.find("Canvas/Lerp Targets/Back Button"))
                labels->keepClear.push_back(back->getComponent<lv::RectTransform>());
            for (app::MuscleLabels::Label& l : labels->entries) {
                const std::string& name = l.box->gameObject().name; // "Right SuperiorRectus Label"
                const bool right = name.rfind("Right ", 0) == 0;
                const std::string muscle = name.substr(name.find(' ') + 1, name.rfind(' ') - name.find(' ') - 1);
                const std::string eye = right ? "Head Root/Muscle View Models/Right Eye Muscles/"
                                              : "Head Root/Muscle View Models/Left Eye Muscles/";
                l.globe = world.find(eye + "Globe");
                l.muscle = world.find(eye + (right ? "Screen Left Muscle Colliders/" : "Screen Right Muscle Colliders/") +
                                      muscle);
            }
        }
}
} // namespace

void buildScene(lv::World& world) {
    app::GameManager::resetClassState(world.clock.screenWidth, world.clock.screenHeight);
    app::Eye::resetSharedState();
    app::PointerQueryModule::ResetClassState();
    buildCameras(world);
    buildGazePlane(world);
    Eyes eyes = buildHead(world);
    app::GameManager* manager = buildCanvas(world, eyes);
    app::FeedbackPanel::ResetClassState();
    lv::GameObject* canvas = world.find("Canvas");
    fillCredits(*canvas);
    buildFeedbackPanel(*canvas);
    dressAnatomy(world, *manager, eyes);
    buildPresentation(world);
}

lv::FirstFrameLook firstFrameLook() {
    lv::FirstFrameLook look;
    look.lights = 3; // the key, fill and rim lights, all directional
    look.directionalOnly = true;
    look.surfaces = {
        {"lit", true, false, 2},      // the skin, the scleras, irises and pupils, the hair, the top
        {"lit", true, true, 2},       // the brows, laid over the skin
        {"cornea", false, true, 2},   // the corneas
        {"strand", false, true, 2},   // the lashes
        {"additive", false, true, 2}, // the corneal reflexes' glints
    };
    return look;
}

} // namespace scene
