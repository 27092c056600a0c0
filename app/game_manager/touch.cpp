// Touch handlers: what a touch began on, the swipe accumulation, holds and slider use.
#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "app/muscle_card.hpp"
#include "app/pointer_query_module.hpp"

#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "engine/gestures.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"

#include <algorithm>

namespace app {

namespace {
constexpr float kTapRayLength = 100.f;
// Muscles cross one another (the inferior oblique runs under the inferior rectus): of the muscle
// colliders that a touch ray enters within this depth of the first, the finger is on the one whose
// centre line passes nearest the ray.
constexpr float kMuscleDepthWindow = 0.04f;
constexpr const char* kMuscleTag = "Eye Muscle Collider";

// The shortest distance between a ray and a segment.
float rayToSegment(const lv::Ray& ray, lv::Vec3 a, lv::Vec3 b) {
    const lv::Vec3 u = ray.direction, v = b - a, w = ray.origin - a;
    const float uu = lv::dot(u, u), uv = lv::dot(u, v), vv = lv::dot(v, v), uw = lv::dot(u, w), vw = lv::dot(v, w);
    const float den = uu * vv - uv * uv;
    float s = den > 1e-12f ? lv::clamp01((uu * vw - uv * uw) / den) : 0.f;
    float t = std::max(0.f, (uv * s - uw) / uu);
    s = vv > 1e-12f ? lv::clamp01((lv::dot(ray.at(t) - a, v)) / vv) : 0.f;
    const lv::Vec3 p = a + v * s;
    t = std::max(0.f, lv::dot(p - ray.origin, u) / uu);
    return (ray.at(t) - p).length();
}

void preferNearestMuscle(const lv::World& w, const lv::Ray& ray, lv::RaycastHit& hit) {
    float best = 1e30f;
    for (lv::CapsuleCollider* c : w.objectsOfType<lv::CapsuleCollider>()) {
        const lv::GameObject& o = c->gameObject();
        if (!c->enabled || !o.activeInHierarchy() || o.tag != kMuscleTag) continue;
        const std::optional<float> t = c->intersect(ray);
        if (!t || *t > hit.distance + kMuscleDepthWindow) continue;
        const float d = rayToSegment(ray, o.position() + o.rotation() * c->pointA, o.position() + o.rotation() * c->pointB);
        if (d < best) {
            best = d;
            hit = lv::RaycastHit{ray.at(*t), *t, c};
        }
    }
}
constexpr float kSliderReleaseDelay = 0.1f; // seconds
} // namespace

// Each touch-down is classified by its own finger: the pointer query is asked about that
// finger's pointer id, and a muscle drag, once begun, belongs to its finger until it lifts.
void GameManager::OnTapStart(const lv::Finger& finger) {
    if (lv::Gestures* g = lv::Gestures::find(world())) multiTouch_ = g->fingerCount() > 1;
    overUISelectable = false;
    overSlider = false;
    lastFingerPos = finger.lastScreenPosition;
    if (currentMode == gameMode::MuscleView && zoomAnimator) zoomAnimator->setBool("Stopped", true);
    // Any finger that lands stops a coasting orbit: the head stays where the finger caught it.
    orbitVelocity = {};
    orbitFingerStep = {};

    // A muscle under the finger takes precedence over any interface element.
    lv::World& w = world();
    if (!dragFinger) {
        hit.reset();
        if (lv::Camera* cam = mainCamera()) {
            uint32_t mask = lv::kAllLayers;
            if (int gaze = w.layerIndex("GazeFocus"); gaze >= 0) mask &= ~(1u << unsigned(gaze));
            const lv::Ray ray = cam->screenPointToRay(lastFingerPos);
            hit = lv::raycast(w, ray, kTapRayLength, mask);
            if (hit && hit->collider && hit->collider->gameObject().tag == kMuscleTag) preferNearestMuscle(w, ray, *hit);
        }
        if (hit && hit->collider && hit->collider->gameObject().tag == kMuscleTag) {
            overDraggableMuscle = true;
            dragFinger = finger.id;
            orbitFinger.reset();
            return;
        }
    }

    classifyTouch(finger);
    // The orbit is the first finger's that lands on nothing holding it; a second finger (a
    // pinch) pauses it, and the joystick's finger lands on the knob, which holds it.
    if (!overUISelectable && !overSlider && !dragFinger && !orbitFinger && otherFingersDown(finger.id) == 0)
        orbitFinger = finger.id;
    else if (otherFingersDown(finger.id) > 0)
        orbitFinger.reset();
}

// The interface element under the finger decides whether the eyes keep following it. An element
// tagged "Eye Tracking Ignore" holds the finger: by its control's interactable flag, or, when it
// belongs to no control (a sheet, a list, the credits), always, so that scrolling a panel or
// touching the credits never turns the eyes.
void GameManager::classifyTouch(const lv::Finger& finger) {
    PointerQueryModule* input = PointerQueryModule::CurrentInput(world());
    if (!input) return;
    lv::GameObject* under = input->ObjectUnderPointer(finger.id);
    if (!under) return;
    if (under->tag == "Eye Tracking Ignore") {
        overSlider = false;
        lv::Selectable* control = lv::Selectable::findOnOrAbove(under);
        overUISelectable = control ? control->interactable : true;
    } else if (under->tag == "Eye Tracking Slider") {
        overUISelectable = false;
        overSlider = true;
    }
}

int GameManager::otherFingersDown(int id) const {
    const lv::Gestures* g = lv::Gestures::find(world());
    if (!g) return 0;
    int n = 0;
    for (const lv::Finger& f : g->fingers()) n += !f.up && f.id != id;
    return n;
}

void GameManager::OnTapStop(const lv::Finger& finger) {
    if (dragFinger && *dragFinger == finger.id) {
        xVelocity = 0;
        yVelocity = 0;
        dragFingerStep = {};
        overDraggableMuscle = false;
        dragFinger.reset();
        for (Eye* e : {rightEye, leftEye})
            if (e) e->heldMuscle.reset();
    } else if (!dragFinger) {
        overDraggableMuscle = false;
    }
    if (orbitFinger && *orbitFinger == finger.id) orbitFinger.reset();
}

// The muscle drag accumulates its own finger's movement; the orbit takes its finger's movement
// of this frame, and nothing while another finger is down (a pinch).
void GameManager::OnFingerSwipe(const lv::Finger& finger) {
    if (currentMode != gameMode::MuscleView || animating) return;
    if (dragFinger && *dragFinger == finger.id) {
        xVelocity += finger.screenDelta.x;
        yVelocity += finger.screenDelta.y;
        dragFingerStep = dragFingerStep + finger.screenDelta;
    } else if (orbitFinger && *orbitFinger == finger.id && otherFingersDown(finger.id) == 0) {
        orbitFingerStep = orbitFingerStep + finger.screenDelta;
    }
}

void GameManager::FingerHoldStart(const lv::Finger&) {
    holdingFinger = true;
}
void GameManager::FingerHoldStop(const lv::Finger&) {
    holdingFinger = false;
}

void GameManager::OnTap(const lv::Finger& finger) {
    lv::World& w = world();
    if (currentMode == gameMode::MuscleView && !animating && !multiTouch_ && muscleCard) {
        // A tap on a muscle names it; one on empty space puts the card away.
        std::optional<eyeMuscles> muscle;
        if (hit && hit->collider && hit->collider->gameObject().tag == kMuscleTag)
            muscle = parseEyeMuscle(hit->collider->gameObject().name);
        if (muscle)
            muscleCard->Show(*muscle);
        else if (!finger.startedOverInterface && !overUISelectable && !overSlider)
            muscleCard->Hide();
    }
    if (currentMode != gameMode::Regular || animating || multiTouch_ || finger.startedOverInterface ||
        overUISelectable || overSlider) {
        lastTapTime_ = -1;
        return;
    }
    const float ratio = w.clock.pixelRatio > 0 ? w.clock.pixelRatio : 1.f;
    const bool second = lastTapTime_ >= 0 && w.clock.time - lastTapTime_ <= doubleTapTime &&
                        (finger.screenPosition - lastTapAt_).length() / ratio <= doubleTapDistance;
    if (second) {
        lastTapTime_ = -1;
        ResetZoom();
        return;
    }
    lastTapTime_ = w.clock.time;
    lastTapAt_ = finger.screenPosition;
}

void GameManager::ResetZoom() {
    if (zoomResetCRT) world().stopRoutine(zoomResetCRT);
    zoomResetCRT = startRoutine(ZoomBack());
}

lv::Routine GameManager::ZoomBack() {
    lv::World& w = world();
    lv::PinchZoom* zoom = pinchZoom();
    if (!zoom) co_return;
    const float from = zoom->zoom();
    const double start = w.clock.time;
    while (w.clock.time <= start + zoomResetTime && currentMode == gameMode::Regular) {
        const float a = zoomResetTime > 0 ? lv::clamp01(float((w.clock.time - start) / zoomResetTime)) : 1.f;
        zoom->setZoom(lv::lerp(from, regularZoom, a));
        co_await lv::EndOfFrame{};
    }
    if (currentMode == gameMode::Regular) zoom->setZoom(regularZoom);
    zoomResetCRT = {};
}

void GameManager::StartUsingSlider() {
    usingSlider = true;
}

void GameManager::StopUsingSlider() {
    invoke("DelayedSliderStop", kSliderReleaseDelay, [this] { DelayedSliderStop(); });
}

void GameManager::DelayedSliderStop() {
    usingSlider = false;
}

} // namespace app
