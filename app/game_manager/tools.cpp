// The examination tools of the pupil view and the joystick of the muscle view.
//
// A tool is a copy of the template "Flashlight" or "Paddle" from the World's resources, made as a
// child of the main camera (the template builds it in the camera's frame) and placed at its
// starting position. The joystick is a miniature of the screen: the knob's fractional place in
// the joystick area is the simulated gaze target's fractional place on the screen.
#include "app/game_manager.hpp"
#include "app/eye.hpp"
#include "app/pointer_query_module.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

// ---- Tools --------------------------------------------------------------------------------------

// The light's control lives on the pupil view's panel; a tap that reaches it while the view
// comes or goes is ignored, so no tool outlives the view.
void GameManager::ToggleFlashlight() {
    if (currentMode != gameMode::Pupils || changingView()) return;
    if (tool) {
        world().destroy(tool);
        tool = nullptr;
        return;
    }
    SpawnFlashlight();
}

void GameManager::SpawnFlashlight() {
    spawnTool("Flashlight", flashlightStartingPos);
}

void GameManager::SpawnPaddle() {
    spawnTool("Paddle", paddleStartingPos);
}

// A tool already present is not removed: the reference moves to the new copy.
void GameManager::spawnTool(const char* templateName, lv::Vec3 at) {
    lv::World& w = world();
    if (currentMode != gameMode::Pupils) {
        return w.log.fault("GameManager", std::string("a ") + templateName + " is held only in the pupil view");
    }
    lv::Camera* cam = mainCamera();
    if (!cam) {
        return w.log.fault("GameManager", std::string("no main camera to hold the ") + templateName);
    }
    if (!w.resources.hasTemplate(templateName)) {
        return w.log.fault("GameManager", std::string("no template \"") + templateName + "\" in the resources");
    }
    lv::GameObject* copy = w.resources.instantiate(w, templateName, &cam->gameObject());
    if (!copy) return;
    copy->name = templateName;
    copy->localPosition = at;
    tool = copy;
}

// ---- Joystick -----------------------------------------------------------------------------------

// The knob belongs to the finger that went down on it (asked by that finger's pointer id): other
// fingers neither move it nor end its drag, and its own lift always hands the gaze back.
void GameManager::StartJoystickTracking(const lv::Finger& finger) {
    if (joystickFinger) return;
    PointerQueryModule* input = PointerQueryModule::CurrentInput(world());
    lv::GameObject* under = input ? input->ObjectUnderPointer(finger.id) : nullptr;
    if (under && under->name == "Joystick Control") {
        spoofEyeLooking = true;
        moveJoystick = true;
        joystickFinger = finger.id;
    } else {
        moveJoystick = false;
    }
}

void GameManager::JoystickTracking(const lv::Finger& finger) {
    if (!moveJoystick || (joystickFinger && *joystickFinger != finger.id)) return;
    // An area of no size (a scene fault) would map every finger onto infinities.
    if (joystickWidth <= 0 || joystickHeight <= 0 || !joystick) return;
    lv::Vec2 p = finger.screenPosition;
    if (p.x < joystickMin.x)
        p.x = joystickMin.x;
    else if (p.x > joystickMax.x)
        p.x = joystickMax.x;
    if (p.y < joystickMin.y)
        p.y = joystickMin.y;
    else if (p.y > joystickMax.y)
        p.y = joystickMax.y;
    const lv::Vec2 n{(p.x - joystickMin.x) / float(joystickWidth),
                     (p.y - joystickMin.y) / float(joystickHeight)};
    joystick->setAnchors(n, n);
    joystick->setAnchoredPosition({0, 0});
    const lv::Clock& c = world().clock;
    eyeSpoofPosition = {n.x * float(c.screenWidth), n.y * float(c.screenHeight)};
}

void GameManager::StopJoystickTracking(const lv::Finger& finger) {
    if (!joystickFinger || *joystickFinger != finger.id) return;
    joystickFinger.reset();
    if (!moveJoystick) return;
    moveJoystick = false;
    spoofEyeLooking = false;
}

} // namespace app

namespace app {

// ---- Gaze by screen point -----------------------------------------------------------------------

// The leading eye aims its tracker at the gaze plane's hit shifted by its parent's sideways
// place (Eye::FollowMouse); this walks that back from the line of sight wanted.
lv::Vec2 GameManager::ScreenPointForGaze(float yaw, float up) const {
    const lv::Vec2 centre = screenCentre();
    Eye* leading = rightEye && !rightEye->useSyncedRotation ? rightEye : leftEye;
    const lv::GameObject* plane = world().find("Gaze Plane");
    if (!leading || !leading->mouseTracker || !leading->raycastCamera || !plane) return centre;
    const lv::Vec3 from = leading->mouseTracker->position();
    const float dz = plane->position().z - from.z;
    const float y = yaw * lv::kDeg2Rad, p = up * lv::kDeg2Rad;
    const lv::Vec3 dir{std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)};
    if (!(dz > 0) || !(dir.z > 0)) return centre;
    lv::Vec3 hit = from + dir * (dz / dir.z);
    if (const lv::GameObject* parent = leading->gameObject().parent()) hit.x -= parent->position().x;
    const lv::Vec3 s = leading->raycastCamera->worldToScreenPoint(hit);
    return {s.x, s.y};
}

} // namespace app
