// The controller's frame step (pupil-view tool limit, muscle drag, camera orbit) and late step.
#include "app/eye.hpp"
#include "app/game_manager.hpp"

#include "engine/camera.hpp"
#include "engine/gestures.hpp"
#include "engine/world.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr float kToolSidewaysLimit = 0.145f; // camera-local units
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

    // The muscle's line on the screen, from its origin towards its insertion; the finger's travel
    // along it this frame, in CSS pixels, moves the contraction.
    const lv::GameObject& c = cam->gameObject();
    const lv::Vec3 f = colliderObj.forward();
    const lv::Vec2 line{lv::dot(f, c.right()), lv::dot(f, c.up())};
    const lv::Vec2 along = line * (1.f / std::max(line.length(), muscleDragShortestLine));
    const float ratio = world().clock.pixelRatio > 0 ? world().clock.pixelRatio : 1.f;
    const lv::Vec2 moved = dragFingerStep * (1.f / ratio);
    const float d = muscleDragPerPixel * (moved.x * along.x + moved.y * along.y);
    dragFingerStep = {};
    eye->heldMuscle = *muscle;

    bool* dragging = eye->muscleDraggingLerp.find(*muscle);
    if (!dragging) return;
    if (!*dragging) {
        *dragging = true;
        eye->previousMuscleValues.set(*muscle, eye->contractions.at(*muscle));
    }
    eye->muscleDragChanges.set(*muscle, d);
}

// The orbit turns with its finger: each frame by the pixels the finger moved, at
// orbitDegreesPerPixel per reference pixel (up turns the pitch up, sideways the yaw, as before).
// The finger's speed is kept, smoothed over about two frames, so that a still finger leaves
// nothing to coast with; released, the view coasts at that speed, slowing with orbitCoastTime.
// A limit reached stops the motion along that axis.
void GameManager::orbit() {
    lv::Camera* cam = mainCamera();
    if (!cam || !cam->gameObject().parent()) return;
    lv::GameObject& camera = cam->gameObject();
    lv::GameObject& pivot = *camera.parent();

    const float dt = world().clock.deltaTime;
    lv::Vec2 turn; // degrees: (pitch, yaw)
    if (orbitFinger) {
        const lv::Gestures* g = lv::Gestures::find(world());
        const float perPixel = orbitDegreesPerPixel / (g ? g->pixelScale() : 1.f);
        turn = lv::Vec2{orbitFingerStep.y, orbitFingerStep.x} * perPixel;
        orbitFingerStep = {};
        if (dt > 0) {
            const float keep = std::exp(-dt / 0.03f);
            orbitVelocity = orbitVelocity * keep + turn * ((1 - keep) / dt);
        }
    } else {
        turn = orbitVelocity * dt;
        orbitVelocity = orbitVelocity * (orbitCoastTime > 0 ? std::exp(-dt / orbitCoastTime) : 0.f);
        if (orbitVelocity.length() < orbitStopSpeed) orbitVelocity = {};
    }
    if (turn == lv::Vec2{}) return;

    const lv::Vec3 e = pivot.eulerAngles();
    float pitch = lv::signedAngle(e.x) + turn.x;
    float yaw = lv::signedAngle(e.y) + turn.y;
    const float pitchLimit = 90 - 90 * topDeadzone;
    const float yawLimit = 180 - 180 * sideDeadzone;
    if (std::abs(pitch) >= pitchLimit) {
        pitch = pitch < 0 ? -pitchLimit : pitchLimit;
        orbitVelocity.x = 0;
    }
    if (std::abs(yaw) >= yawLimit) {
        yaw = yaw < 0 ? -yawLimit : yawLimit;
        orbitVelocity.y = 0;
    }
    pivot.setEulerAngles({pitch, yaw, 0});
    camera.lookAt(pivot.position());
}

void GameManager::lateUpdate() {
    if (!spoofEyeLooking || currentMode != gameMode::Regular) return;
    if (world().input.downPointers().empty()) return;
    if (slideCRT || overUISelectable || overSlider) return;
    spoofEyeLooking = false;
}

} // namespace app
