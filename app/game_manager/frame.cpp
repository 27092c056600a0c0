// The controller's frame step (pupil-view tool limit, muscle drag, camera orbit) and late step.
#include "app/eye.hpp"
#include "app/game_manager.hpp"

#include "engine/camera.hpp"
#include "engine/world.hpp"

#include <cmath>

namespace app {

namespace {
constexpr float kToolSidewaysLimit = 0.145f; // camera-local units
constexpr float kDragScale = 0.001f;
} // namespace

void GameManager::update() {
    const lv::Clock& c = world().clock;
    if (c.screenWidth != joystickScreenWidth || c.screenHeight != joystickScreenHeight) measureJoystickArea();
    switch (currentMode) {
    case gameMode::Pupils:
        clampToolSideways();
        break;
    case gameMode::Regular:
        break;
    case gameMode::MuscleView:
        if (animating || overUISelectable) break;
        if (overDraggableMuscle)
            dragMuscle();
        else
            orbit();
        break;
    }
}

void GameManager::clampToolSideways() {
    if (!tool) return;
    lv::Vec3 p = tool->localPosition;
    if (std::abs(p.x) > kToolSidewaysLimit) {
        p.x = p.x < 0 ? -kToolSidewaysLimit : kToolSidewaysLimit;
        tool->localPosition = p;
    }
}

void GameManager::dragMuscle() {
    if (!hit || !hit->collider) return;
    lv::GameObject& colliderObj = hit->collider->gameObject();
    std::optional<eyeMuscles> muscle = parseEyeMuscle(colliderObj.name);
    lv::Camera* cam = mainCamera();
    if (!muscle || !cam) return;
    // The right eye is shown on the screen's left: its colliders sit under "Screen Left ...".
    const lv::GameObject* parent = colliderObj.parent();
    Eye* eye = parent && parent->name.find("Left") != std::string::npos ? rightEye : leftEye;
    if (!eye) return;

    const lv::GameObject& c = cam->gameObject();
    const lv::Vec3 moved = c.right() * xVelocity + c.up() * yVelocity;
    const float d = kDragScale * lv::dot(moved, colliderObj.forward());

    bool* dragging = eye->muscleDraggingLerp.find(*muscle);
    if (!dragging) return;
    if (!*dragging) {
        *dragging = true;
        eye->previousMuscleValues.set(*muscle, eye->contractions.at(*muscle));
    }
    eye->muscleDragChanges.set(*muscle, d);
}

void GameManager::orbit() {
    lv::Camera* cam = mainCamera();
    if (!cam || !cam->gameObject().parent()) return;
    lv::GameObject& camera = cam->gameObject();
    lv::GameObject& pivot = *camera.parent();

    const float dt = world().clock.deltaTime;
    const lv::Vec3 e = pivot.eulerAngles();
    float pitch = lv::signedAngle(e.x + yVelocity * swipeScalingFactor * dt);
    float yaw = lv::signedAngle(e.y + xVelocity * swipeScalingFactor * dt);

    const float pitchLimit = 90 - 90 * topDeadzone;
    const float yawLimit = 180 - 180 * sideDeadzone;
    if (pitch < -pitchLimit)
        pitch = -pitchLimit;
    else if (pitch > pitchLimit)
        pitch = pitchLimit;
    if (yaw < -yawLimit)
        yaw = -yawLimit;
    else if (yaw > yawLimit)
        yaw = yawLimit;

    pivot.setEulerAngles({pitch, yaw, 0});
    camera.lookAt(pivot.position());

    xVelocity *= velocitySlowdownFactor;
    yVelocity *= velocitySlowdownFactor;
}

void GameManager::lateUpdate() {
    if (!spoofEyeLooking || currentMode != gameMode::Regular) return;
    if (world().input.downPointers().empty()) return;
    if (slideCRT || overUISelectable || overSlider) return;
    spoofEyeLooking = false;
}

} // namespace app
