// Creation and start-up of the controller.
#include "app/game_manager.hpp"
#include "app/muscle_card.hpp"
#include "app/muscle_labels.hpp"
#include "app/view_constants.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <string>

namespace app {

namespace {

// The component T on the object at `path` below `from`; one log line when either is missing.
template <class T> T* requireComponent(lv::GameObject* from, std::string_view path, const char* kind) {
    if (!from) return nullptr;
    lv::GameObject* o = from->require(path);
    if (!o) return nullptr;
    T* t = o->getComponent<T>();
    if (!t) from->world().log.fault("GameManager", o->path() + " has no " + kind);
    return t;
}

} // namespace

void GameManager::awake() {
    if (muscleHighlightingMaterials.empty() && muscleDarkeningMaterials.empty()) return;
    if (!eyeMaterial) {
        return world().log.fault("GameManager", "eyeMaterial is not set; the muscle overlays keep their render queues");
    }
    const int queue = eyeMaterial->renderQueue - 1;
    for (auto& m : muscleHighlightingMaterials)
        if (m) m->renderQueue = queue;
    for (auto& m : muscleDarkeningMaterials)
        if (m) m->renderQueue = queue;
}

void GameManager::start() {
    lv::World& w = world();
    lv::GameObject& self = gameObject();

    // Frame rate and the simulated gaze target.
    w.clock.targetFrameRate = 30;
    spoofEyeLooking = true;
    eyeSpoofPosition = screenCentre();

    // The interface, by name.
    creditsScreen = requireComponent<lv::FadingGroup>(&self, "Credits Panel", "fading group");
    lerpTargets = requireComponent<lv::RectTransform>(&self, "Lerp Targets", "rectangle");
    lv::GameObject* lerp = lerpTargets ? &lerpTargets->gameObject() : nullptr;
    regularPanel = requireComponent<lv::FadingGroup>(lerp, "Default Panel", "fading group");
    lv::GameObject* panel = regularPanel ? &regularPanel->gameObject() : nullptr;
    topBar = requireComponent<lv::RectTransform>(lerp, "Top Elements", "rectangle");
    if (topBar) {
        topBarStartingMin = topBar->anchorMin;
        topBarStartingMax = topBar->anchorMax;
    }
    bottomBar = requireComponent<lv::RectTransform>(panel, "Bottom Elements", "rectangle");
    if (bottomBar) {
        bottomBarStartingMin = bottomBar->anchorMin;
        bottomBarStartingMax = bottomBar->anchorMax;
    }
    gradient = requireComponent<lv::RectTransform>(&self, "Gradient", "rectangle");
    rightEyeButton = requireComponent<lv::Button>(panel, "Right Eye Button", "button");
    leftEyeButton = requireComponent<lv::Button>(panel, "Left Eye Button", "button");
    recenterButton = requireComponent<lv::Button>(panel, "Recenter Button", "button");
    backButton = lerp ? lerp->require("Back Button") : nullptr;
    if (backButton) backButton->setActive(false);
    rightBackArrow = panel ? panel->require("Right Back Arrow") : nullptr;
    if (rightBackArrow) rightBackArrow->setActive(false);
    leftBackArrow = panel ? panel->require("Left Back Arrow") : nullptr;
    if (leftBackArrow) leftBackArrow->setActive(false);
    pupilPanel = self.require("Pupil Settings");
    if (pupilPanel) pupilPanel->localScale = {kPupilPanelOut, kPupilPanelOut, 1};
    musclePanel = self.require("Muscle View Panel");
    if (musclePanel) {
        musclePanel->localScale = {kMusclePanelOut, kMusclePanelOut, 1};
        musclePanel->setActive(false);
        muscleCard = musclePanel->getComponent<MuscleCard>();
        muscleLabels = musclePanel->getComponent<MuscleLabels>();
    }
    joystick = requireComponent<lv::RectTransform>(musclePanel, "Joystick/Joystick Control", "rectangle");

    // The joystick area in screen pixels, from the anchors of the joystick's parent.
    measureJoystickArea();

    // A screen narrower than 3:2 shows the head from one unit further back.
    const float sw = float(w.clock.screenWidth), sh = float(w.clock.screenHeight);
    if (sh > 0 && sw / sh < 1.5f)
        if (lv::Camera* cam = mainCamera()) {
            lv::GameObject& c = cam->gameObject();
            c.setPosition(c.position() + lv::Vec3{0, 0, 1});
        }
    // That distance is the regular view's zoom; the pinch opens from it in towards the eyes.
    regularZoom = chosenZoom_ = defaultZoom;
    if (lv::PinchZoom* zoom = pinchZoom()) {
        regularZoom = chosenZoom_ = zoom->zoom();
        zoom->setMin(regularZoom);
        zoom->setMax(regularZoom);
        openRegularZoomRange();
    }
}

void GameManager::openRegularZoomRange() {
    lv::PinchZoom* zoom = pinchZoom();
    if (!zoom) return;
    zoom->setMax(regularZoom);
    zoom->setMin(regularZoom / std::max(1.f, maximumRegularMagnification));
}

void GameManager::measureJoystickArea() {
    const lv::Clock& c = world().clock;
    joystickScreenWidth = c.screenWidth;
    joystickScreenHeight = c.screenHeight;
    const float sw = float(c.screenWidth), sh = float(c.screenHeight);
    if (!joystick || !joystick->gameObject().parent()) return;
    auto* area = joystick->gameObject().parent()->getComponent<lv::RectTransform>();
    if (!area) return;
    joystickMin = {area->anchorMin.x * sw, area->anchorMin.y * sh};
    joystickMax = {area->anchorMax.x * sw, area->anchorMax.y * sh};
    joystickWidth = std::int32_t(joystickMax.x - joystickMin.x);
    joystickHeight = std::int32_t(joystickMax.y - joystickMin.y);
}

lv::Vec2 GameManager::screenCentre() const {
    const lv::Clock& c = world().clock;
    return {float(c.screenWidth) * 0.5f, float(c.screenHeight) * 0.5f};
}

lv::Camera* GameManager::mainCamera() const {
    return lv::Camera::main(world());
}

} // namespace app
